// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_GATEWAY_MQTT_MOSQUITTO_BROKER_H
#define JETTER_TESTS_GATEWAY_MQTT_MOSQUITTO_BROKER_H

// A mosquitto broker of the test's own: a free port on 127.0.0.1, a configuration file made
// for it, nothing kept on disk between runs. Killed and started again on the same port for
// the outage tests.

#include "common/child_process.h"
#include "temp_folder.h"

#include <memory>
#include <string>

struct BrokerOptions {
    std::string passwordFile;              // set: clients must log in
    std::string caFile, certFile, keyFile; // set: the listener speaks TLS
    bool requireCertificate = false;       // with TLS: clients show a certificate of caFile
};

class MosquittoBroker {
public:
    explicit MosquittoBroker(BrokerOptions options = {});
    ~MosquittoBroker();

    // Started and taking connections (within 5 s).
    bool running() const { return running_; }
    int port() const { return port_; }
    // SIGKILL: the clients see their connections drop with no goodbye.
    void kill();
    // Again on the same port; true when it takes connections.
    bool restart();
    // The broker's log, for failure messages.
    std::string log() const;

private:
    bool launch();

    BrokerOptions options_;
    TempFolder folder_;
    int port_ = 0;
    bool running_ = false;
    std::unique_ptr<ChildProcess> process_;
};

#endif
