#ifndef JETTER_HOST_CLI_HOST_SETUP_H
#define JETTER_HOST_CLI_HOST_SETUP_H

// From the command line to a run that is ready to start: the tags, writes and once-reads
// read and checked, the driver loaded, the link and the trace opened. Any failure here is a
// usage or set-up error: a message and exit status 2, before a single frame is sent.

#include <QString>

#include <memory>
#include <vector>

#include "cli/host_options.h"
#include "driverapi/driver_library.h"
#include "driverapi/host_tag.h"
#include "driverapi/variable_target.h"
#include "driverapi/write_request.h"
#include "links/link.h"
#include "report/frame_trace.h"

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
