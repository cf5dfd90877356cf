// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_SPARKPLUG_SPARKPLUG_CONFIG_H
#define JETTER_GATEWAY_SPARKPLUG_SPARKPLUG_CONFIG_H

// The configuration's Sparkplug side: [mqtt] mode = "json" (default), "sparkplug" or "both",
// and the [sparkplug] table, required when the mode names Sparkplug:
//
//     [sparkplug]
//     group_id = "plant"               required
//     edge_node_id = "line1"           required
//     primary_host_id = "scada"        optional
//     client_id = "..."                default "jetter-gateway-spb-GROUP-NODE"; with "both"
//                                      it must differ from [mqtt] client_id
//     devices = { 1 = "press" }        a device name a station; default "station-N"

#include <toml++/toml.h>

#include <vector>

#include "gateway/config/gateway_config.h"

// Reads [mqtt] mode and [sparkplug] from the file's root into config (after [mqtt] is read);
// appends an error for each bad key.
void readSparkplugConfig(const toml::table &root, GatewayConfig &config,
                         std::vector<ConfigError> &errors);

#endif
