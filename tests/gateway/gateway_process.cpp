// SPDX-License-Identifier: MIT
#include "gateway/gateway_process.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <csignal>

std::optional<int> GatewayProcess::stop()
{
    if (!process)
        return std::nullopt;
    process->signal(SIGTERM);
    return process->wait(std::chrono::seconds(20));
}

std::string tcpLink(const std::string &address)
{
    const std::size_t colon = address.rfind(':');
    return "[link]\nkind = \"tcp\"\nhost = \"" + address.substr(0, colon) +
           "\"\nport = " + address.substr(colon + 1) + "\n";
}

GatewayProcess startGateway(const std::string &toml, bool modbus, int openFiles)
{
    GatewayProcess gateway;
    gateway.config = std::make_unique<TemporaryFile>(toml);
    gateway.process = std::make_unique<ChildProcess>(
        JETTER_GATEWAY_PATH, std::vector<std::string>{"--config", gateway.config->path()},
        openFiles);
    if (!modbus)
        return gateway;
    const std::optional<std::string> line =
        gateway.process->readLineStartingWith("modbus ", std::chrono::seconds(20));
    if (!line) {
        ADD_FAILURE() << "jetter-gateway did not start serving; stderr: "
                      << gateway.process->errors();
        return gateway;
    }
    gateway.modbusPort = std::stoi(line->substr(line->rfind(':') + 1));
    return gateway;
}

HostResult checkConfig(const std::string &toml, std::string *path)
{
    const TemporaryFile config(toml);
    if (path != nullptr)
        *path = config.path();
    return runProgram(JETTER_GATEWAY_PATH, {"--config", config.path(), "--check-config"});
}

std::vector<std::vector<long long>> readOnController(const std::string &address,
                                                     const std::string &framing,
                                                     const std::vector<std::string> &targets)
{
    // Long enough for a controller that answers late.
    std::vector<std::string> arguments = {"--tcp", address, "--framing", framing, "--timeout", "2000",
                                          "--json"};
    for (const std::string &target : targets)
        arguments.insert(arguments.end(), {"--read-once", target});
    const HostResult result = runHost(arguments);
    std::vector<std::vector<long long>> values;
    for (const QJsonObject &read : result.eventsOf("once-read")) {
        std::vector<long long> one;
        const QJsonValue got = read.value(QLatin1String("values"));
        if (got.isArray()) {
            for (const QJsonValue &value : got.toArray())
                one.push_back(value.toVariant().toLongLong());
        } else if (got.isDouble()) {
            one.push_back(got.toVariant().toLongLong());
        }
        values.push_back(one);
    }
    EXPECT_EQ(values.size(), targets.size()) << result.out << result.err;
    return values;
}
