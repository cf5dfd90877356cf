// SPDX-License-Identifier: MIT
#include "mosquitto_broker.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

sockaddr_in loopback(int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    // Network byte order is required here; port 0 asks the kernel to choose when the address is
    // bound.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port nobody listens on now: the one the kernel gives for port 0.
int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // Stays 0 if the bind or the lookup fails.
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    // The port must be released here so that the broker can bind it.
    close(fd);
    return port;
}

// Probes by connecting and closing at once, without sending any MQTT.
bool accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

} // namespace

MosquittoBroker::MosquittoBroker(BrokerOptions options) : options_(std::move(options))
{
    // A port taken between freePort() and the broker's bind: once more with another.
    for (int attempt = 0; attempt < 2 && !running_; ++attempt) {
        port_ = freePort();
        running_ = launch();
    }
}

MosquittoBroker::~MosquittoBroker()
{
    kill();
}

// SIGKILL leaves the broker no chance to say goodbye to its clients. Calling this again does
// nothing, as process_ is then empty; port_ is kept for restart().
void MosquittoBroker::kill()
{
    if (process_) {
        process_->signal(SIGKILL);
        process_->wait(5s);
        process_.reset();
    }
    running_ = false;
}

// Uses the same port and options again, so clients that were connected before can find the broker
// at the same address.
bool MosquittoBroker::restart()
{
    kill();
    running_ = launch();
    return running_;
}

std::string MosquittoBroker::log() const
{
    std::ifstream file(folder_.file("mosquitto.log"));
    std::stringstream text;
    text << file.rdbuf();
    // The process's own error output is added while process_ exists, which helps when the broker
    // fails before opening its log file. After kill() only the file is left.
    return text.str() + (process_ ? process_->errors() : std::string());
}

// Writes the configuration, starts the broker and returns true once its port accepts connections.
bool MosquittoBroker::launch()
{
    std::ostringstream config;
    config << "listener " << port_ << " 127.0.0.1\n"
           << "persistence false\n"
           << "set_tcp_nodelay true\n" // no delayed-acknowledgement stalls on loopback
           << "user root\n"            // started as root: keep reading the test's files
           << "log_dest file " << folder_.file("mosquitto.log") << "\n"
           << "log_type all\n";
    // Without a password file everybody may connect; with one, anonymous clients are refused.
    if (options_.passwordFile.empty()) {
        config << "allow_anonymous true\n";
    } else {
        config << "allow_anonymous false\npassword_file " << options_.passwordFile << "\n";
    }
    // A certificate turns the one listener into a TLS listener; there is no plain port beside it.
    if (!options_.certFile.empty()) {
        config << "cafile " << options_.caFile << "\ncertfile " << options_.certFile << "\nkeyfile "
               << options_.keyFile << "\nrequire_certificate "
               << (options_.requireCertificate ? "true" : "false") << "\n";
    }
    const std::string configFile = folder_.write("mosquitto.conf", config.str());
    process_ = std::make_unique<ChildProcess>(JETTER_MOSQUITTO,
                                              std::vector<std::string>{"-c", configFile});
    // The process exists before it listens, so the port is tried every 10 ms for up to 5 s.
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < limit) {
        if (accepts(port_)) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    // process_ is kept after a failed start, so log() can still show its errors.
    process_->signal(SIGKILL);
    process_->wait(5s);
    return false;
}
