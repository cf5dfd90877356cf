// SPDX-License-Identifier: MIT
#ifndef JETTER_BENCH_BARE_CLIENT_H
#define JETTER_BENCH_BARE_CLIENT_H

// The bare client of the cycle benchmark: it sends given frames over a serial device (a
// pseudo-terminal) or loopback TCP and waits for replies of given lengths, nothing else. The
// floor any host sending those frames over that link can reach.

#include <cstdint>
#include <string>
#include <vector>

struct BareFrame {
    std::vector<std::uint8_t> request;
    std::size_t replyLength = 0;
};

class BareClient {
public:
    // A serial device opened raw, or "HOST:PORT" over TCP with TCP_NODELAY; exits on failure.
    static BareClient serial(const std::string &device);
    static BareClient tcp(const std::string &host, int port);
    ~BareClient();
    BareClient(BareClient &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    BareClient(const BareClient &) = delete;
    BareClient &operator=(const BareClient &) = delete;
    BareClient &operator=(BareClient &&) = delete;

    // Sends every frame and reads its reply in full; false when a reply does not come in
    // 2 s or the link fails.
    bool pass(const std::vector<BareFrame> &frames);

private:
    explicit BareClient(int fd) : fd_(fd) {}
    bool readExactly(std::size_t size);

    int fd_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(65536);
};

#endif
