// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_CONFIG_HTTP_CONFIG_H
#define JETTER_GATEWAY_CONFIG_HTTP_CONFIG_H

// The gateway's [http] table: the status page, the JSON and event-stream API and the
// Prometheus metrics (gateway/http/). On when the table is there.
//
//     [http]
//     listen = "127.0.0.1"       the default: loopback only
//     port = 8080                0: the system picks one
//     max_connections = 16       requests served at once, event streams not counted
//     max_streams = 8            event streams at once, beside them
//     max_request_bytes = 65536  a request's head and body together
//     request_timeout_ms = 5000  a request begun must be whole within it
//     idle_timeout_ms = 5000     a kept-alive connection without a request is closed
//     write_timeout_ms = 5000    a client that takes no bytes for this long is dropped
//     history_s = 600            the trends the page draws: the last 600 s ...
//     history_points = 6000      ... in at most this many points a series
//     cert_file, key_file        TLS (both or neither)
//     writable = false           writes from the page and the API ...
//     token_file = "..."         ... with the token in this file (a Bearer header)
//
// Writes need both writable and a token, and, on an address other than loopback, TLS: a
// token sent in the clear across the plant's network is anyone's.

#include <string>

struct HttpSettings {
    bool enabled = false; // an [http] table is there
    std::string listen = "127.0.0.1";
    int port = 8080;
    int maxConnections = 16;
    int maxStreams = 8;
    long maxRequestBytes = 65536;
    double requestTimeoutMs = 5000;
    double idleTimeoutMs = 5000;
    double writeTimeoutMs = 5000;
    int historySeconds = 600;
    int historyPoints = 6000;
    std::string certFile;
    std::string keyFile;
    bool writable = false;
    std::string tokenFile;
    std::string token; // read from token_file at load; never logged or printed

    bool tls() const { return !certFile.empty(); }
};

// True for a listen address that only this machine reaches.
bool isLoopbackListen(const std::string &listen);

#endif
