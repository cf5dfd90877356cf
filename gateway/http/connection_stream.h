// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_HTTP_CONNECTION_STREAM_H
#define JETTER_GATEWAY_HTTP_CONNECTION_STREAM_H

// One HTTP client's connection as cpp-httplib reads and writes it (httplib::Stream), with the
// bounds the library's own socket stream lacks:
//
// | bound               | how                                                            |
// |---------------------|----------------------------------------------------------------|
// | a request's time    | its head and body must be read within one deadline from its    |
// |                     | first byte, however the client spaces its bytes                |
// | a request's size    | reads past max_request_bytes of one request fail               |
// | a client that does  | a write that moves no byte for write_timeout_ms fails          |
// | not read            |                                                                |
// | the stop            | every wait also waits on the server's stop descriptor          |
//
// The socket is non-blocking; plain TCP or TLS (OpenSSL, on the server's context).

#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <cstddef>
#include <string>

struct HttpConnectionLimits {
    std::chrono::milliseconds requestTimeout{5000};
    std::chrono::milliseconds idleTimeout{5000};
    std::chrono::milliseconds writeTimeout{5000};
    std::size_t maxRequestBytes = 65536;
};

class ConnectionStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // `ssl` (owned from here on) is null for plain TCP; `stopFd` turns readable at the stop.
    ConnectionStream(int fd, SSL *ssl, int stopFd, const HttpConnectionLimits &limits);
    ~ConnectionStream() override;
    ConnectionStream(const ConnectionStream &) = delete;
    ConnectionStream &operator=(const ConnectionStream &) = delete;

    // The TLS handshake, within the request timeout; true at once for plain TCP.
    bool handshake();
    // Waits for the first byte of the next request, at most the idle timeout; false when the
    // client closed, went idle too long or the server stops.
    bool waitForRequest();
    // Starts the deadline and the byte count of the request whose first byte has come.
    void beginRequest();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, std::size_t size) override;
    ssize_t write(const char *ptr, std::size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    socket_t socket() const override { return fd_; }

private:
    enum class Io { Done, WantRead, WantWrite, Closed };
    // What an OpenSSL call's result asks for next.
    static Io tlsOutcome(SSL *ssl, int got);
    // One try without waiting: bytes moved into `moved`.
    Io receiveSome(char *ptr, std::size_t size, std::size_t &moved);
    Io sendSome(const char *ptr, std::size_t size, std::size_t &moved);
    // Waits for the socket (POLLIN or POLLOUT) or the stop, until `until`; false on the stop or
    // the deadline.
    bool waitFor(Io want, Clock::time_point until) const;
    bool fill(Clock::time_point until); // at least one byte into the buffer

    int fd_;
    SSL *ssl_;
    int stopFd_;
    HttpConnectionLimits limits_;
    Clock::time_point deadline_ = Clock::time_point::max();
    std::size_t requestBytes_ = 0;
    char buffer_[4096];
    std::size_t begin_ = 0, end_ = 0; // what is buffered, not yet read
    bool failed_ = false;
};

#endif
