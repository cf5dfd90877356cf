// SPDX-License-Identifier: MIT
#include "http_gateway.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// Starts a simulated controller and a gateway polling it, then offers the HTTP requests tests make
// of that gateway. The simulator starts first because its address goes into the gateway's
// configuration, and the HTTP port is read from the gateway's own output. Each get() uses a fresh
// client on that port, and getJson() parses what get() returns. A failed start leaves the port at
// 0, which callers check before going on.
std::unique_ptr<httplib::Client> HttpGateway::client() const
{
    auto made = std::make_unique<httplib::Client>("127.0.0.1", httpPort);
    made->set_connection_timeout(5);
    made->set_read_timeout(10);
    made->set_write_timeout(10);
    return made;
}

std::string HttpGateway::get(const std::string &path) const
{
    const httplib::Result result = client()->Get(path);
    // The result is false when no response came, so it is tested before the status is read.
    return result && result->status == 200 ? result->body : std::string();
}

nlohmann::json HttpGateway::getJson(const std::string &path) const
{
    // With exceptions off, the empty text of a failed get() gives a discarded value instead of
    // throwing; is_object() is false for it.
    return nlohmann::json::parse(get(path), nullptr, false);
}

long HttpGateway::residentKib() const
{
    std::ifstream status("/proc/" + std::to_string(gateway.process->pid()) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The number follows the 6 characters of the label; stol skips the blanks before it and
        // stops at the unit.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

std::string httpTestTags()
{
    return "[[tag]]\nname = \"counter\"\ntype = 6\naddress = 0\n"
           "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\nwritable = true\nmodbus = 0\n"
           "[[tag]]\nname = \"setpoint\"\ntype = 3\naddress = 200\nwritable = true\n"
           "modbus = { address = 10, registers = 1 }\n"
           "[[tag]]\nname = \"pump\"\ntype = 2\naddress = 0\nmodbus = 0\n"
           "[[tag]]\nname = \"temperature\"\ntype = 6\naddress = 600\nwritable = true\n"
           "scale = 0.1\nunit = \"degC\"\n";
}

HttpGateway startHttpGateway(const std::string &httpKeys, const std::string &driverKeys)
{
    HttpGateway started;
    started.folder = std::make_unique<TempFolder>();
    started.sim = startSimOnTcp({"--live", "--control", "127.0.0.1:0"}, "127.0.0.1:0");
    // Keys belong to the table header above them, so the caller's keys must directly follow their
    // table and end in a newline before the next header.
    started.gateway =
        startGateway(tcpLink(started.sim.address) + "[driver]\ninterval_ms = 50\n" + driverKeys +
                     "[modbus]\nport = 0\n[http]\nport = 0\n" + httpKeys + httpTestTags());
    if (started.gateway.modbusPort == 0)
        return started;
    const std::optional<std::string> line =
        started.gateway.process->readLineStartingWith("http ", std::chrono::seconds(10));
    if (!line) {
        ADD_FAILURE() << "no http line; stderr: " << started.gateway.process->errors();
        return started;
    }
    // The last colon precedes the port even in an IPv6 address, and stoi stops at any text after
    // the digits.
    started.httpPort = std::stoi(line->substr(line->rfind(':') + 1));
    return started;
}
