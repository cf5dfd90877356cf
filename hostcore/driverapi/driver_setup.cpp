// SPDX-License-Identifier: MIT
#include "hostcore/driverapi/driver_setup.h"

// Turns the host's choices into the driver's records and passes them on through its exports. The
// tags go over either as one rebuilt list or, when each has its own station, entry by entry after
// an empty rebuild. That second way copies framing and check code from the ComInfo, so the record
// must be filled first.
void fillComInfo(ComInfo &settings, const DriverSettings &chosen)
{
    // Puts back every field, the driver's counters included, so refilling a record in use loses
    // them.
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
    // Pointers are taken only now that `records` is complete: a vector that grows may move its
    // elements.
    TagList list;
    for (TagRecord &record : records)
        list.append(&record);
    return api.ReCreatReadVarList(&list);
}

int handOverTagsOfStations(const DriverApi &api, const ComInfo &settings,
                           const std::vector<HostTag> &tags,
                           const std::vector<std::int32_t> &stations)
{
    handOverTags(api, {});
    int size = 0;
    // The shorter list decides: three tags with two stations append two entries, and no stations
    // leave the list empty with 0 returned.
    for (std::size_t i = 0; i < tags.size() && i < stations.size(); ++i) {
        const HostTag &tag = tags[i];
        VarInfo entry;
        entry.hostId = 0;
        entry.hostSubId = -1;
        entry.frameCode = 0;
        entry.framing = settings.framing;
        entry.checkCode = settings.checkCode;
        entry.name = tag.name;
        entry.addressText = tag.addressText;
        entry.dataType = tag.dataType;
        entry.address = tag.address;
        entry.station = stations[i];
        entry.count = tag.count;
        size = api.AddListReadVar(&entry);
    }
    return size;
}
