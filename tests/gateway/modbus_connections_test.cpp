// SPDX-License-Identifier: MIT
// The Modbus server's connections against clients that hold them: idle ones make room for a
// real client once idle long enough, a polling client survives a burst of connects, quick
// connects leave no slot taken, a request dribbled in is closed at its deadline, an idle
// connection at the idle timeout, a client that never reads is dropped and does not hold up a
// stop, and out of descriptors the connected clients are still served without the server
// spinning. Raw sockets against jetter-gateway polling jetter-sim on loopback.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "gateway/gateway_process.h"
#include "gateway/raw_modbus_socket.h"

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// input registers 0-1: speed. `modbus` adds keys to the [modbus] table.
std::string connectionsConfig(const std::string &sim, const std::string &modbus,
                              int intervalMs = 20)
{
    return tcpLink(sim) + "[driver]\ninterval_ms = " + std::to_string(intervalMs) +
           "\n[modbus]\nport = 0\n" + modbus +
           "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\nmodbus = 0\n";
}

// A read of speed answered normally within the time.
bool served(RawModbusSocket &client, milliseconds limit = seconds(1))
{
    if (!client.send(modbusRequest(readPdu(0x04, 0, 2))))
        return false;
    const std::optional<Bytes> reply = client.reply(limit);
    return reply && reply->size() == 13 && (*reply)[7] == 0x04;
}

// The gateway with a good value of speed, and no client connected.
class Connections : public ::testing::Test {
protected:
    void start(const std::string &modbus, int intervalMs = 20, int openFiles = 0)
    {
        sim_ = startSimOnTcp({}, "127.0.0.1:0");
        ASSERT_FALSE(sim_.address.empty());
        gateway_ =
            startGateway(connectionsConfig(sim_.address, modbus, intervalMs), true, openFiles);
        ASSERT_NE(gateway_.modbusPort, 0);
        RawModbusSocket first(gateway_.modbusPort);
        const Clock::time_point until = Clock::now() + seconds(10);
        while (!served(first) && Clock::now() < until)
            std::this_thread::sleep_for(milliseconds(20));
        ASSERT_TRUE(served(first));
    }

    // The log so far, once the gateway has stopped.
    std::string stoppedLog()
    {
        EXPECT_EQ(gateway_.stop(), 0);
        return gateway_.process->errors();
    }

    std::vector<std::unique_ptr<RawModbusSocket>> connect(int count)
    {
        std::vector<std::unique_ptr<RawModbusSocket>> clients;
        for (int i = 0; i < count; ++i) {
            clients.push_back(std::make_unique<RawModbusSocket>(gateway_.modbusPort));
            EXPECT_TRUE(clients.back()->connected());
        }
        return clients;
    }

    SimProgram sim_;
    GatewayProcess gateway_;
};

// 16 clients (max_clients) connect and send nothing: a 17th is turned away while they are
// fresh; once they have been idle past evict_idle_ms a real client is served within a second,
// in the place of one of them.
TEST_F(Connections, IdleClientsMakeRoomForARealOneOnceIdleLongEnough)
{
    start("evict_idle_ms = 800\n");
    const std::vector<std::unique_ptr<RawModbusSocket>> idle = connect(16);
    std::this_thread::sleep_for(milliseconds(100));
    RawModbusSocket early(gateway_.modbusPort);
    EXPECT_TRUE(early.closedWithin(seconds(1)));

    std::this_thread::sleep_for(milliseconds(900));
    const Clock::time_point connecting = Clock::now();
    RawModbusSocket real(gateway_.modbusPort);
    EXPECT_TRUE(served(real));
    EXPECT_LT(Clock::now() - connecting, seconds(1));
    int closed = 0;
    for (const std::unique_ptr<RawModbusSocket> &client : idle)
        closed += client->closedWithin(milliseconds(50)) ? 1 : 0;
    EXPECT_EQ(closed, 1);

    const std::string log = stoppedLog();
    EXPECT_NE(log.find("turned away: 16 clients are connected, none idle for more than 800 ms"),
              std::string::npos)
        << log;
    EXPECT_TRUE(containsMatch(log, "info: modbus: 127\\.0\\.0\\.1:[0-9]+: closed after [0-9.]+ s "
                                   "idle to make room for 127\\.0\\.0\\.1:[0-9]+"))
        << log;
}

// A client reading every 100 ms while 32 others connect at once and stay: every read is
// answered, before, during and after the burst (they are turned away or idle, it never is).
TEST_F(Connections, APollingClientSurvivesABurstOfConnects)
{
    start("evict_idle_ms = 500\n");
    std::atomic<int> reads{0};
    std::atomic<int> failed{0};
    std::thread poller([&] {
        RawModbusSocket client(gateway_.modbusPort);
        const Clock::time_point until = Clock::now() + milliseconds(2500);
        while (Clock::now() < until) {
            ++reads;
            failed += served(client) ? 0 : 1;
            std::this_thread::sleep_for(milliseconds(100));
        }
    });
    std::this_thread::sleep_for(milliseconds(300));
    const std::vector<std::unique_ptr<RawModbusSocket>> burst = connect(32);
    poller.join();
    EXPECT_GE(reads.load(), 15);
    EXPECT_EQ(failed.load(), 0);
}

// 200 connects, each closed at once, and then 16 clients: each slot is free again as soon as
// its client has gone, so none is turned away, though the default evict_idle_ms (10 s) would
// make room for none.
TEST_F(Connections, QuickConnectsAndClosesLeaveNoSlotTaken)
{
    start("");
    for (int i = 0; i < 200; ++i) {
        RawModbusSocket client(gateway_.modbusPort);
        EXPECT_TRUE(client.connected());
    }
    std::vector<std::unique_ptr<RawModbusSocket>> clients = connect(16);
    for (const std::unique_ptr<RawModbusSocket> &client : clients)
        EXPECT_TRUE(served(*client));
    EXPECT_EQ(stoppedLog().find("turned away"), std::string::npos);
}

// A 12-byte request sent a byte every 0.4 s: the connection is closed at the request's
// deadline (request_timeout_ms, default 2000), never answered.
TEST_F(Connections, ARequestSentAByteAtATimeIsClosedAtItsDeadline)
{
    start("");
    RawModbusSocket client(gateway_.modbusPort);
    const Bytes request = modbusRequest(readPdu(0x04, 0, 2));
    const Clock::time_point first = Clock::now();
    Clock::duration closedAt{};
    for (const std::uint8_t byte : request) {
        if (!client.send({byte}) || client.closedWithin(milliseconds(400))) {
            closedAt = Clock::now() - first;
            break;
        }
    }
    EXPECT_GT(closedAt, milliseconds(1800));
    EXPECT_LT(closedAt, milliseconds(3000));
    EXPECT_NE(stoppedLog().find(": closed: a request not whole within 2000 ms"), std::string::npos);
}

// No request for idle_timeout_ms closes a connection; one that asks every 200 ms stays.
TEST_F(Connections, AnIdleConnectionIsClosedAtTheIdleTimeout)
{
    start("idle_timeout_ms = 500\n");
    RawModbusSocket silent(gateway_.modbusPort);
    RawModbusSocket asking(gateway_.modbusPort);
    const Clock::time_point connected = Clock::now();
    Clock::duration closedAt{};
    bool askingServed = true;
    while (Clock::now() - connected < milliseconds(1500)) {
        askingServed = askingServed && served(asking);
        if (closedAt != Clock::duration{})
            std::this_thread::sleep_for(milliseconds(200));
        else if (silent.closedWithin(milliseconds(200)))
            closedAt = Clock::now() - connected;
    }
    EXPECT_TRUE(askingServed);
    EXPECT_GT(closedAt, milliseconds(400));
    EXPECT_LT(closedAt, milliseconds(1000));
    EXPECT_NE(stoppedLog().find(": closed: no request for 500 ms"), std::string::npos);
}

// Reads of 125 registers sent on and on by a client that never reads its replies: the
// replies back up to it and the server then waits to send.
std::unique_ptr<RawModbusSocket> clientThatNeverReads(int port)
{
    auto client = std::make_unique<RawModbusSocket>(port, "127.0.0.1", 4096);
    EXPECT_TRUE(client->connected());
    Bytes requests;
    for (int i = 0; i < 100; ++i) {
        const Bytes one = modbusRequest(readPdu(0x04, 0, 2), static_cast<std::uint16_t>(i));
        requests.insert(requests.end(), one.begin(), one.end());
    }
    // At most 40 000 requests, about 10 MB of replies, within 2 s.
    const Clock::time_point until = Clock::now() + seconds(2);
    for (int round = 0; round < 400 && Clock::now() < until;) {
        if (client->sendSome(requests) == 0)
            std::this_thread::sleep_for(milliseconds(5));
        else
            ++round;
    }
    return client;
}

TEST_F(Connections, AClientThatNeverReadsIsDroppedAndTheOthersServed)
{
    start("request_timeout_ms = 500\n");
    RawModbusSocket other(gateway_.modbusPort);
    const std::unique_ptr<RawModbusSocket> stuck = clientThatNeverReads(gateway_.modbusPort);
    std::this_thread::sleep_for(milliseconds(1000));
    EXPECT_TRUE(served(other));
    EXPECT_TRUE(stuck->closedWithin(seconds(5)));
    EXPECT_NE(stoppedLog().find(": dropped: it took no reply within 500 ms"), std::string::npos);
}

TEST_F(Connections, SigtermEndsWithinASecondWhileAClientNeverReads)
{
    start("request_timeout_ms = 60000\nidle_timeout_ms = 60000\n");
    const std::unique_ptr<RawModbusSocket> stuck = clientThatNeverReads(gateway_.modbusPort);
    std::this_thread::sleep_for(milliseconds(300));
    const Clock::time_point signalled = Clock::now();
    EXPECT_EQ(gateway_.stop(), 0);
    EXPECT_LT(Clock::now() - signalled, seconds(1));
}

// User and system time of a process so far, in seconds, from /proc.
double cpuSecondsOf(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The fields after the command name in parentheses: state is the 3rd, utime the 14th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14)
            ticks += std::stoll(field);
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// With a descriptor limit the gateway runs out at accept: the clients it has are still
// served, it takes under 5 % of a core meanwhile and logs it once, and it takes the waiting
// client as soon as one closes.
TEST_F(Connections, OutOfDescriptorsTheConnectedClientsAreServedWithoutSpinning)
{
    // The gateway itself needs about 9 (standard streams, the interrupt pipe, the link, the
    // server's eventfds and listening socket); a slow cycle keeps the polling cheap.
    start("", 200, 16);
    std::vector<std::unique_ptr<RawModbusSocket>> clients;
    std::unique_ptr<RawModbusSocket> waiting;
    for (int i = 0; i < 16 && !waiting; ++i) {
        auto client = std::make_unique<RawModbusSocket>(gateway_.modbusPort);
        if (served(*client, milliseconds(500)))
            clients.push_back(std::move(client));
        else
            waiting = std::move(client);
    }
    ASSERT_TRUE(waiting) << "the descriptor limit was never reached";
    ASSERT_GE(clients.size(), 2u);

    const int pid = gateway_.process->pid();
    const double before = cpuSecondsOf(pid);
    const Clock::time_point from = Clock::now();
    for (int round = 0; round < 10; ++round) {
        for (const std::unique_ptr<RawModbusSocket> &client : clients)
            EXPECT_TRUE(served(*client));
        std::this_thread::sleep_for(milliseconds(200));
    }
    const double share =
        (cpuSecondsOf(pid) - before) / std::chrono::duration<double>(Clock::now() - from).count();
    EXPECT_LT(share, 0.05);
    RecordProperty("cpu_share_out_of_descriptors", std::to_string(share));
    std::printf("out of descriptors: %zu clients served, %.2f %% of a core over %.1f s\n",
                clients.size(), share * 100,
                std::chrono::duration<double>(Clock::now() - from).count());

    clients.front()->close();
    const std::optional<Bytes> reply = waiting->reply(seconds(2));
    EXPECT_TRUE(reply && reply->size() == 13 && (*reply)[7] == 0x04);
    // Descriptors to spare before the stop: in the sanitizer build a check at a thread's end
    // opens a pipe of its own, and fails without one.
    clients.clear();
    waiting.reset();
    std::this_thread::sleep_for(milliseconds(200));

    const std::string log = stoppedLog();
    const std::string logged = "warning: modbus: cannot accept a client: Too many open files";
    const std::size_t first = log.find(logged);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(logged, first + 1), std::string::npos) << log;
}

// listen takes an IPv6 literal, and a host name for every address it resolves to.
TEST(Listening, OnAnIpv6LiteralAndAHostName)
{
    SimProgram sim = startSimOnTcp({}, "127.0.0.1:0");
    for (const std::string listen : {"::1", "localhost"}) {
        GatewayProcess gateway =
            startGateway(connectionsConfig(sim.address, "listen = \"" + listen + "\"\n"));
        ASSERT_NE(gateway.modbusPort, 0) << listen;
        RawModbusSocket client(gateway.modbusPort, listen == "::1" ? "::1" : "127.0.0.1");
        EXPECT_TRUE(client.connected()) << listen;
        const std::optional<Bytes> reply = client.send(modbusRequest(readPdu(0x04, 0, 2)))
                                               ? client.reply(seconds(5))
                                               : std::nullopt;
        EXPECT_TRUE(reply && reply->size() >= 9) << listen;
        EXPECT_NE(
            gateway.process->output().find(listen == "::1" ? "modbus [::1]:" : "modbus localhost:"),
            std::string::npos)
            << gateway.process->output();
        EXPECT_EQ(gateway.stop(), 0);
    }
}
} // namespace
