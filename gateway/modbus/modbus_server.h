// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_MODBUS_SERVER_H
#define JETTER_GATEWAY_MODBUS_MODBUS_SERVER_H

// The Modbus TCP server: a thread that accepts clients on every listening address
// (modbus/listen_addresses.h) and a thread for each client (modbus/modbus_connection.h), up
// to `max_clients` at once, so that a client waiting for its write holds nobody up. The unit
// identifier is ignored: a gateway serves one controller line.
//
// A client's thread that ends is joined at once. With `max_clients` connected, a new client
// takes the place of one whose peer has already closed, else of the one idle longest if that
// one has been idle more than `evict_idle_ms` (info in the log); else it is turned away
// (a warning, at most one every 10 s). Out of descriptors or memory at accept, the acceptor
// tries again every 100 ms and logs it at most once a minute; the connected clients are
// served meanwhile. stop() ends every thread at once: each waits on the stop descriptor
// beside its socket, and no send blocks.

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gateway/config/gateway_config.h"
#include "gateway/log/log.h"
#include "gateway/log/log_throttle.h"
#include "gateway/modbus/listen_addresses.h"
#include "gateway/modbus/modbus_connection.h"
#include "gateway/modbus/modbus_requests.h"

class ModbusServer {
public:
    using Log = std::function<void(LogLevel, const std::string &)>;

    ModbusServer(const ModbusSettings &settings, const ModbusRequests &requests, Log log);
    ~ModbusServer();
    ModbusServer(const ModbusServer &) = delete;
    ModbusServer &operator=(const ModbusServer &) = delete;

    // Resolves and binds every address and starts accepting; false with `error` (naming the
    // address) when one cannot be had.
    bool start(std::string &error);
    void stop();

    int port() const { return port_; }           // the port bound, once started
    int clients() const { return clientCount_; } // connected now, from any thread

private:
    using Clock = std::chrono::steady_clock;

    struct Client {
        int fd = -1;
        std::unique_ptr<ModbusConnection> connection;
        std::thread thread;
        std::atomic<bool> finished{false};
        bool closing = false; // shut down to make room: no longer counted
    };

    bool listenOn(const std::vector<ListenAddress> &addresses, std::string &error);
    void acceptLoop();
    // Accepts what is waiting; false when out of descriptors or memory.
    bool acceptFrom(int listenFd);
    void startClient(int fd, const std::string &peer);
    bool makeRoom(const std::string &peer);
    std::size_t connected() const;
    void reapFinished();
    void closeAll();

    ModbusSettings settings_;
    const ModbusRequests &requests_;
    Log log_;
    std::vector<int> listenFds_;
    int stopFd_ = -1; // an eventfd, readable from stop() on
    int reapFd_ = -1; // an eventfd a client's thread signals as it ends
    int port_ = 0;
    std::thread acceptor_;
    // The acceptor's thread's, and stop()'s once that thread has ended.
    std::list<std::unique_ptr<Client>> clients_;
    std::atomic<int> clientCount_{0};
    LogThrottle turnedAway_{std::chrono::seconds(10)};
    LogThrottle outOfResources_{std::chrono::minutes(1)};
};

#endif
