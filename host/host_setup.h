#ifndef JETTER_HOST_HOST_SETUP_H
#define JETTER_HOST_HOST_SETUP_H

// From the command line to a run that is ready to start: the tags, writes and once-reads
// read and checked, the driver loaded, the link and the trace opened. Any failure here is a
// usage or set-up error: a message and exit status 2, before a single frame is sent.

#include <QString>

#include <memory>
#include <vector>

#include "driver_library.h"
#include "frame_trace.h"
#include "host_options.h"
#include "host_tag.h"
#include "link.h"
#include "variable_target.h"
#include "write_request.h"

struct HostRun {
    HostOptions options;
    std::vector<HostTag> tags;
    std::vector<WriteRequest> writes;
    std::vector<VariableTarget> onceReads;
    std::unique_ptr<DriverLibrary> driver;
    std::unique_ptr<Link> link;
    std::unique_ptr<FrameTrace> trace; // null without --trace
};

// Reads everything the options name; false with `error` set.
bool readWork(const HostOptions &options, HostRun &run, QString &error);

// Loads the driver and opens the trace and the link; false with `error` set.
bool openResources(HostRun &run, QString &error);

#endif
