#ifndef JETTER_HOST_DRIVER_SETUP_H
#define JETTER_HOST_DRIVER_SETUP_H

// Hands the host's settings, its callback and its tags to the driver, before any exchange.
//
// The ComInfo record belongs to the host and must outlive every driver call: the driver
// keeps a pointer to it, reads the settings afresh and writes its counters into it.

#include <vector>

#include "driver_library.h"
#include "host_options.h"
#include "host_tag.h"

void fillComInfo(ComInfo &settings, const DriverSettings &chosen);

// SetComInfo and RegistCallBackFuncIntf.
void handOverSettings(const DriverApi &api, ComInfo &settings);

// The tags become the cyclic read list (ReCreatReadVarList); returns its size.
int handOverTags(const DriverApi &api, const std::vector<HostTag> &tags);

#endif
