// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_MODBUS_SERVER_H
#define JETTER_GATEWAY_MODBUS_MODBUS_SERVER_H

// The Modbus TCP server: a thread that accepts clients on the listening address and a thread
// for each client (up to the configured number at once), each reading requests with
// libmodbus and answering them (modbus/modbus_requests.h) in turn, so that a client waiting
// for its write does not hold up the others. The unit identifier is ignored: a gateway serves
// one controller line.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "config/gateway_config.h"
#include "modbus/modbus_requests.h"

class ModbusServer {
public:
    using Log = std::function<void(const std::string &)>;

    ModbusServer(const ModbusSettings &settings, const ModbusRequests &requests, Log log);
    ~ModbusServer();
    ModbusServer(const ModbusServer &) = delete;
    ModbusServer &operator=(const ModbusServer &) = delete;

    // Binds and starts accepting; false with `error` when the address cannot be had.
    bool start(std::string &error);
    void stop();

    int port() const { return port_; } // the port bound, once started

private:
    struct Client {
        std::thread thread;
        int fd = -1;
        std::atomic<bool> finished{false};
    };

    void acceptLoop();
    void serve(Client &client);
    void reapFinished();

    ModbusSettings settings_;
    const ModbusRequests &requests_;
    Log log_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex clientsMutex_;
    std::list<std::unique_ptr<Client>> clients_;
};

#endif
