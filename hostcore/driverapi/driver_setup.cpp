// SPDX-License-Identifier: MIT
#include "hostcore/driverapi/driver_setup.h"

void fillComInfo(ComInfo &settings, const DriverSettings &chosen)
{
    settings = ComInfo{};
    settings.defaultStation = chosen.station;
    settings.retryLimit = chosen.retryLimit;
    settings.perVariableStation = chosen.perVariableStation ? 1 : 0;
    settings.framing = comInfoFraming(chosen.framing);
    settings.checkCode = chosen.checkCode;
    settings.setRegisterMode = chosen.setRegisterMode;
    settings.callbackTag = chosen.callbackTag;
}

void handOverSettings(const DriverApi &api, ComInfo &settings)
{
    api.SetComInfo(&settings);
}

int handOverTags(const DriverApi &api, const std::vector<HostTag> &tags)
{
    // The driver reads the records during the call and keeps copies of its own.
    std::vector<TagRecord> records;
    records.reserve(tags.size());
    for (const HostTag &tag : tags) {
        records.push_back(TagRecord{0,
                                    static_cast<std::uint8_t>(tag.dataType),
                                    {0, 0},
                                    0,
                                    tag.addressText,
                                    tag.name,
                                    tag.count});
    }
    TagList list;
    for (TagRecord &record : records)
        list.append(&record);
    return api.ReCreatReadVarList(&list);
}
