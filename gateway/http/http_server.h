// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_HTTP_HTTP_SERVER_H
#define JETTER_GATEWAY_HTTP_HTTP_SERVER_H

// The gateway's HTTP server: Debian's cpp-httplib for parsing requests, routing and writing
// responses, with the connection handling of our own (http/connection_stream.h), because the
// library's lets a client hold a thread as long as it trickles bytes, queues every accepted
// connection without a bound and waits out its keep-alive time at the stop:
//
//   listener thread   accept -> a worker free?  yes: hand it over
//                                               no:  503 at once, without waiting, closed
//   worker threads    (max_connections + max_streams of them, started with the server)
//                     TLS handshake, then requests one after the other on the connection:
//                     each whole within request_timeout_ms and max_request_bytes, at most
//                     idle_timeout_ms between them
//
// Event streams take a worker each for as long as they run; the stream handler admits at most
// max_streams of them (streamSlot()), so the other max_connections workers are always there
// for the rest: /metrics is answered however many streams are open. stop() ends every
// connection at once: each wait polls the stop descriptor too, and every stream's wait ends.

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gateway/config/http_config.h"
#include "gateway/http/connection_stream.h"
#include "gateway/log/log.h"
#include "gateway/log/log_throttle.h"

class HttpServer : public httplib::Server {
public:
    using Log = std::function<void(LogLevel, const std::string &)>;

    HttpServer(const HttpSettings &settings, Log log);
    ~HttpServer() override;
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Sets up TLS, binds and starts the listener; false with the reason when it cannot.
    bool start(std::string &error);
    // What start() checks of the TLS files, without listening (--check-config).
    static bool checkTls(const HttpSettings &settings, std::string &error);
    // Ends the listener and every connection; returns within about a second.
    void stop();
    int port() const { return port_; }
    bool stopping() const { return stopping_; }

    // An event stream's place: true while fewer than max_streams run; release with
    // releaseStream().
    bool streamSlot();
    void releaseStream();
    int streams() const { return streams_; }
    int connections() const { return busy_; }
    // Waits until the stop or `until`; true when stopping. For the event streams' waits.
    bool waitForStop(std::chrono::steady_clock::time_point until);

    // Called from a handler: the connection closes after this response (its request's body
    // was not read, or the client should not keep it).
    static void closeAfterResponse(httplib::Response &response);

private:
    class Workers;
    bool process_and_close_socket(socket_t sock) override;
    void serve(int fd);
    void refuse(int fd);
    void listen(); // the listener's thread: listens again after the library gave up
    bool bind(std::string &error);

    HttpSettings settings_;
    Log log_;
    HttpConnectionLimits limits_;
    SSL_CTX *tls_ = nullptr;
    int stopFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> streams_{0};
    std::atomic<int> busy_{0};
    std::mutex stopMutex_;
    std::condition_variable stopWake_;
    std::atomic<bool> listenerDone_{false};
    std::thread listener_;
    LogThrottle turnedAway_{std::chrono::seconds(10)};
};

#endif
