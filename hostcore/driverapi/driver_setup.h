// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_DRIVERAPI_DRIVER_SETUP_H
#define JETTER_HOSTCORE_DRIVERAPI_DRIVER_SETUP_H

// Hands the host's settings, its callback and its tags to the driver, before any exchange.
//
// The ComInfo record belongs to the host and must outlive every driver call: the driver
// keeps a pointer to it, reads the settings afresh and writes its counters into it.

#include <cstdint>
#include <vector>

#include "hostcore/driverapi/driver_library.h"
#include "hostcore/driverapi/wire_framing.h"
#include "hostcore/work/host_tag.h"

// The ComInfo fields the host chooses.
struct DriverSettings {
    std::int32_t station = 1;
    std::int32_t retryLimit = 2;
    bool perVariableStation = false;
    WireFraming framing = WireFraming::Delimited;
    std::int32_t checkCode = 0;
    std::int32_t setRegisterMode = 2;
    std::int32_t callbackTag = 0;
};

void fillComInfo(ComInfo &settings, const DriverSettings &chosen);

// SetComInfo. The callback is the model of the driver's lists' (work/driver_lists.h).
void handOverSettings(const DriverApi &api, ComInfo &settings);

// The tags become the cyclic read list (ReCreatReadVarList); returns its size.
int handOverTags(const DriverApi &api, const std::vector<HostTag> &tags);

// The tags become the cyclic read list with a station each (`stations`, in the tags' order),
// for a line of several stations: the rebuild gives every entry ComInfo's defaultStation, so
// the list is emptied by a rebuild of no tags and each tag appended with AddListReadVar, an
// entry as the rebuild makes it but for its station. Returns the list's size.
int handOverTagsOfStations(const DriverApi &api, const ComInfo &settings,
                           const std::vector<HostTag> &tags,
                           const std::vector<std::int32_t> &stations);

#endif
