// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_CONFIG_HTTP_TABLE_H
#define JETTER_GATEWAY_CONFIG_HTTP_TABLE_H

// Reading the [http] table (config/http_config.h) from the parsed file.

#include <toml++/toml.h>

#include <string>
#include <vector>

#include "gateway/config/gateway_config.h"

// Reads the [http] table of `root`, if any, into `http`; errors name `path`, the line and the
// field, as the rest of the file's do.
void readHttpTable(const toml::table &root, const std::string &path, HttpSettings &http,
                   std::vector<ConfigError> &errors);

#endif
