// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_SPARKPLUG_SPARKPLUG_SETTINGS_H
#define JETTER_GATEWAY_SPARKPLUG_SPARKPLUG_SETTINGS_H

// The gateway as a Sparkplug B edge node: what the [sparkplug] table says.
//
//     [sparkplug]
//     group_id = "plant"            topics spBv1.0/plant/NBIRTH/line1, .../DBIRTH/line1/press
//     edge_node_id = "line1"
//     primary_host_id = "scada"     optional: births only while spBv1.0/STATE/scada is online
//     devices = { 1 = "press" }     a device name a station (default "station-N")

#include <map>
#include <string>

struct SparkplugSettings {
    std::string groupId;
    std::string edgeNodeId;
    std::string primaryHostId;          // empty: no primary host
    std::map<int, std::string> devices; // station -> device name, as given
    std::string clientId;               // the broker connection's own (default: derived)

    // The device name of a station: as given, else "station-N".
    std::string deviceName(int station) const;
};

// A topic level Sparkplug allows for a group, node, device or host id: not empty, valid
// UTF-8, none of '/', '+', '#'.
bool isValidSparkplugId(const std::string &id);

#endif
