// SPDX-License-Identifier: MIT
// jetter-gateway's HTTP side against hostile clients on loopback: many connections opened and
// dropped, a 10 MB request, a client that trickles its request, event streams up to their
// limit and past it, and a stop with all of that open. Meanwhile the gateway keeps polling,
// /metrics is answered and the gateway's memory stays flat.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "common/sanitizer_build.h"
#include "gateway/modbus_client.h"
#include "http_gateway.h"

namespace {
// What the gateway's resident size may grow by while hostile clients come and go: far below
// the 10 MB a buffered request body would add. ThreadSanitizer's allocator and shadow memory
// grow with the threads' work on their own (up to 8 MiB seen under load, against 0.4 MiB
// without it), so its bound is twice as wide; a buffered body would still exceed it.
constexpr long kGrowthKiB = kThreadSanitizer ? 16 * 1024 : 8 * 1024;

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

int connectTo(int port)
{
    return connectToLoopback("127.0.0.1:" + std::to_string(port));
}

bool sendAll(int fd, const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// What the server sends until it closes or `limit` passes; `closed` says which.
std::string readUntilClosed(int fd, milliseconds limit, bool &closed)
{
    std::string got;
    closed = false;
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        pollfd one{fd, POLLIN, 0};
        if (poll(&one, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            closed = true;
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

std::uint64_t exchanges(const HttpGateway &gateway)
{
    const json line = gateway.getJson("/api/line");
    return line.is_object() ? line["exchanges"].get<std::uint64_t>() : 0;
}

int metricsStatus(const HttpGateway &gateway)
{
    const httplib::Result result = gateway.client()->Get("/metrics");
    return result ? result->status : -1;
}
} // namespace

TEST(HttpBounds, HostileClientsLeavePollingAndMetricsServed)
{
    HttpGateway gateway = startHttpGateway("max_connections = 4\nmax_streams = 2\n"
                                           "request_timeout_ms = 1000\nidle_timeout_ms = 1000\n"
                                           "write_timeout_ms = 1000\n");
    ASSERT_NE(gateway.httpPort, 0);
    const int port = gateway.httpPort;
    for (int i = 0; i < 20; ++i) // warm: every worker has served
        ASSERT_EQ(metricsStatus(gateway), 200);
    const long memoryBefore = gateway.residentKib();
    const std::uint64_t exchangesBefore = exchanges(gateway);

    // 200 connections opened and dropped, half of them in the middle of a request.
    for (int i = 0; i < 200; ++i) {
        const int fd = connectTo(port);
        ASSERT_GE(fd, 0) << i;
        if (i % 2 == 1)
            sendAll(fd, "GET /metr");
        close(fd);
    }
    EXPECT_EQ(metricsStatus(gateway), 200);

    // A 10 MB body with its length: refused before it is read, the connection closed.
    {
        const int fd = connectTo(port);
        ASSERT_TRUE(sendAll(fd, "POST /api/write HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                "application/json\r\nContent-Length: 10485760\r\n\r\n"));
        bool closed = false;
        const std::string reply = readUntilClosed(fd, seconds(5), closed);
        EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;
        EXPECT_TRUE(closed);
        close(fd);
    }
    // 10 MB chunked, so its length is not known ahead: cut at max_request_bytes.
    {
        const int fd = connectTo(port);
        ASSERT_TRUE(sendAll(fd, "POST /api/write HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                "application/json\r\nTransfer-Encoding: chunked\r\n\r\n"));
        const std::string chunk = "100000\r\n" + std::string(0x100000, '[') + "\r\n";
        int sentChunks = 0;
        while (sentChunks < 10 && sendAll(fd, chunk))
            ++sentChunks;
        bool closed = false;
        readUntilClosed(fd, seconds(5), closed);
        EXPECT_TRUE(closed || sentChunks < 10);
        close(fd);
    }
    // A head of unbounded length is cut too.
    {
        const int fd = connectTo(port);
        sendAll(fd, "GET / HTTP/1.1\r\n");
        bool sent = true;
        for (int i = 0; i < 2000 && sent; ++i)
            sent = sendAll(fd,
                           "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'x') + "\r\n");
        bool closed = false;
        readUntilClosed(fd, seconds(5), closed);
        EXPECT_TRUE(closed || !sent);
        close(fd);
    }

    // A client that trickles its request, a byte every 100 ms: closed once its request has
    // taken request_timeout_ms, whatever the gaps.
    {
        const int fd = connectTo(port);
        const auto start = Clock::now();
        const std::string request = "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n";
        bool closed = false;
        for (std::size_t i = 0; i < request.size() - 2 && !closed; ++i) {
            if (!sendAll(fd, request.substr(i, 1)))
                break;
            readUntilClosed(fd, milliseconds(100), closed);
        }
        EXPECT_TRUE(closed);
        EXPECT_LT(Clock::now() - start, seconds(3));
        close(fd);
    }

    // Event streams up to their limit, kept open and never read; one more is turned away, and
    // /metrics is still answered, again and again.
    std::vector<int> streams;
    for (int i = 0; i < 2; ++i) {
        const int fd = connectTo(port);
        ASSERT_TRUE(sendAll(fd, "GET /api/events HTTP/1.1\r\nHost: x\r\n\r\n"));
        streams.push_back(fd);
    }
    // The server takes the streams in its own time (long under a sanitizer and load): the
    // extra one is asked for once both are counted.
    bool bothOpen = false;
    for (const auto end = Clock::now() + seconds(10); !bothOpen && Clock::now() < end;) {
        bothOpen = gateway.get("/metrics").find("jetter_gateway_http_event_streams 2") !=
                   std::string::npos;
        if (!bothOpen)
            std::this_thread::sleep_for(milliseconds(50));
    }
    ASSERT_TRUE(bothOpen);
    {
        const httplib::Result extra = gateway.client()->Get("/api/events");
        ASSERT_TRUE(extra);
        EXPECT_EQ(extra->status, 503);
    }
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(metricsStatus(gateway), 200) << i;
    const std::string metrics = gateway.get("/metrics");
    EXPECT_NE(metrics.find("jetter_gateway_http_event_streams 2"), std::string::npos) << metrics;

    // The line was polled throughout, Modbus is answered, the memory is what it was.
    std::this_thread::sleep_for(milliseconds(500));
    EXPECT_GT(exchanges(gateway), exchangesBefore + 20);
    ModbusClient modbus(gateway.gateway.modbusPort);
    EXPECT_TRUE(modbus.waitForGood(true, 0, 2, seconds(5)));
    const long memoryAfter = gateway.residentKib();
    EXPECT_LT(memoryAfter - memoryBefore, kGrowthKiB)
        << memoryBefore << " KiB before, " << memoryAfter;
    std::printf("memory: %ld KiB before, %ld KiB after\n", memoryBefore, memoryAfter);

    // A stop with the streams open, one client idle and one in the middle of a request.
    const int idle = connectTo(port);
    const int partial = connectTo(port);
    sendAll(partial, "GET /api/tags HTTP/1.1\r\n");
    const auto stopAt = Clock::now();
    EXPECT_EQ(gateway.gateway.stop(), 0);
    const double stopMs = std::chrono::duration<double, std::milli>(Clock::now() - stopAt).count();
    std::printf("stopped in %.0f ms with %zu streams and two clients open\n", stopMs,
                streams.size());
    EXPECT_LT(stopMs, 2000);
    for (const int fd : streams)
        close(fd);
    close(idle);
    close(partial);
}

// At max_connections + max_streams connections busy, one more is answered 503 at once and
// closed, without a thread or a queue for it.
TEST(HttpBounds, AFullServerTurnsAClientAwayAtOnce)
{
    HttpGateway gateway = startHttpGateway("max_connections = 2\nmax_streams = 0\n"
                                           "request_timeout_ms = 5000\nidle_timeout_ms = 5000\n");
    ASSERT_NE(gateway.httpPort, 0);
    std::vector<int> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(connectTo(gateway.httpPort));
        sendAll(held.back(), "GET /api/tags HTTP/1.1\r\n"); // a request begun, never ended
    }
    // The server takes the held connections in its own time: until both hold a worker, one
    // more may be served and is tried again.
    std::string reply;
    bool closed = false;
    for (const auto end = Clock::now() + seconds(10); Clock::now() < end;) {
        const int extra = connectTo(gateway.httpPort);
        closed = false;
        reply = readUntilClosed(extra, seconds(1), closed);
        close(extra);
        if (closed && reply.rfind("HTTP/1.1 503", 0) == 0)
            break;
        std::this_thread::sleep_for(milliseconds(100));
    }
    EXPECT_EQ(reply.rfind("HTTP/1.1 503", 0), 0u) << reply;
    EXPECT_TRUE(closed);
    for (const int fd : held)
        close(fd);
    // The held connections gone, it serves again.
    const auto end = Clock::now() + seconds(5);
    int status = -1;
    while (status != 200 && Clock::now() < end) {
        status = metricsStatus(gateway);
        std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_EQ(status, 200);
    EXPECT_EQ(gateway.gateway.stop(), 0);
}
