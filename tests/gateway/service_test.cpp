// SPDX-License-Identifier: MIT
// jetter-gateway as systemd runs it: READY=1 through the notification socket once it serves,
// STOPPING=1 and exit status 0 on SIGTERM, and a log with levels on standard error.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <csignal>

#include "gateway/gateway_process.h"
#include "gateway/modbus_client.h"

namespace {
// A datagram socket standing in for systemd's, named by NOTIFY_SOCKET for the children.
class NotifySocket {
public:
    NotifySocket()
    {
        path_ = "/tmp/jetter-notify-" + std::to_string(getpid());
        ::unlink(path_.c_str());
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::setenv("NOTIFY_SOCKET", path_.c_str(), 1);
    }
    ~NotifySocket()
    {
        ::unsetenv("NOTIFY_SOCKET");
        ::close(fd_);
        ::unlink(path_.c_str());
    }

    bool bound() const { return bound_; }

    // The next message, empty when none comes in time.
    std::string next(std::chrono::milliseconds limit)
    {
        pollfd waitFor{fd_, POLLIN, 0};
        if (::poll(&waitFor, 1, static_cast<int>(limit.count())) <= 0)
            return {};
        char buffer[512];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }

private:
    std::string path_;
    int fd_ = -1;
    bool bound_ = false;
};

TEST(Service, TellsSystemdItIsReadyAndStopsCleanlyOnSigterm)
{
    SimProgram sim = startSimOnTcp({}, "127.0.0.1:0");
    NotifySocket systemd;
    ASSERT_TRUE(systemd.bound());
    GatewayProcess gateway = startGateway(
        tcpLink(sim.address) + "[modbus]\nport = 0\n"
                               "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\nmodbus = 0\n");
    ASSERT_NE(gateway.modbusPort, 0);
    const std::string ready = systemd.next(std::chrono::seconds(10));
    EXPECT_EQ(ready.rfind("READY=1\n", 0), 0u) << ready;
    EXPECT_NE(ready.find("STATUS=polling 1 tags"), std::string::npos) << ready;
    gateway.process->signal(SIGTERM);
    EXPECT_EQ(systemd.next(std::chrono::seconds(10)), "STOPPING=1");
    EXPECT_EQ(gateway.process->wait(std::chrono::seconds(10)), 0);
    const std::string &log = gateway.process->errors();
    EXPECT_NE(log.find("info: polling 1 tags over TCP " + sim.address), std::string::npos) << log;
    EXPECT_NE(log.find("info: stopped after"), std::string::npos) << log;
}

// A controller that is not there at the start is no reason not to serve: the gateway says
// so in the log, serves, and its values are not good.
TEST(Service, StartsWithoutTheControllerAndSaysSo)
{
    SimProgram sim = startSimOnTcp({}, "127.0.0.1:0");
    const std::string address = sim.address;
    sim.process->signal(SIGKILL);
    sim.process->wait(std::chrono::seconds(5));
    GatewayProcess gateway = startGateway(
        tcpLink(address) + "[modbus]\nport = 0\n"
                           "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\nmodbus = 0\n");
    ASSERT_NE(gateway.modbusPort, 0);
    ModbusClient client(gateway.modbusPort);
    EXPECT_EQ(client.readInput(0, 2).exception, 11);
    EXPECT_EQ(gateway.stop(), 0);
    EXPECT_NE(gateway.process->errors().find("warning: "), std::string::npos)
        << gateway.process->errors();
}
} // namespace
