// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_GATEWAY_HTTP_GATEWAY_H
#define JETTER_TESTS_GATEWAY_HTTP_GATEWAY_H

// jetter-gateway with its HTTP side, polling a jetter-sim with a control channel, both started
// by the test on loopback; and what the tests ask of it over HTTP.

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "gateway/gateway_process.h"
#include "temp_folder.h"

struct HttpGateway {
    SimProgram sim;
    GatewayProcess gateway;
    int httpPort = 0;
    std::unique_ptr<TempFolder> folder;

    // A client of the HTTP side, with timeouts that fail a hung request.
    std::unique_ptr<httplib::Client> client() const;
    nlohmann::json getJson(const std::string &path) const; // null when it failed
    std::string get(const std::string &path) const;        // empty when it failed
    // The gateway's resident memory now, in KiB.
    long residentKib() const;
};

// The tags of these tests: counter (6:0, counts jetter-sim's requests), speed (6:500, holding
// 0-1, writable), setpoint (3:200, holding 10, one register), pump (2:0, discrete input 0),
// temperature (6:600, writable, in tenths of a degree: scale 0.1, unit degC).
std::string httpTestTags();

// Starts jetter-sim (--live, --control) and the gateway with `httpTable` (an [http] table and
// its keys; port = 0 is added), a [modbus] table on a port of the system's choice and the
// test tags; waits until its "http" line came.
HttpGateway startHttpGateway(const std::string &httpKeys, const std::string &driverKeys = "");

#endif
