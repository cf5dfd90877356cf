// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_CONTROL_CHANNEL_H
#define JETTER_SIM_CONTROL_CHANNEL_H

// jetter-sim --control HOST:PORT: a second loopback port on which tests change the faults
// while the controller runs and look at its registers, without a second client on the link
// (the link serves one at a time). A line in, a line out:
//
// | command                               | answer         | does                             |
// |---------------------------------------|----------------|----------------------------------|
// | silent on / silent off                | ok             | stop answering, keep the link;   |
// |                                       |                | answer again                     |
// | silent on STATION / silent off STATION| ok             | the same for one station of a    |
// |                                       |                | length-prefixed line             |
// | delay MS, jitter MS                   | ok             | replies that late, and a random  |
// |                                       |                | 0 to MS later still              |
// | drop P                                | ok             | withhold P percent of replies    |
// | get TYPE ADDRESS [STATION]            | the value      | read a register as stored        |
// | set TYPE ADDRESS VALUE [STATION]      | ok             | write it, as a write would       |
// | counters                              | requests N ... | the counters, as at the stop     |
//
// TYPE is a data type 0 to 8; ADDRESS as the frame carries it (for delimited types 0 and 1 the
// bit number). STATION is the length-prefixed frames' station (default 1); delimited ports
// have none. Anything else is answered "error: ..." and changes nothing. Clients are served
// one line at a time, on the link's own thread, between its bytes.

#include <cstdint>
#include <string>
#include <vector>

#include <poll.h>

#include "sim/register_file.h"
#include "sim/simulated_controller.h"

class SimControl {
public:
    SimControl(SimController &controller, SimFraming framing, SimRegisterFile *state);
    ~SimControl();
    SimControl(const SimControl &) = delete;
    SimControl &operator=(const SimControl &) = delete;

    // Listens on host:port (port 0: the system picks); false with the reason.
    bool listen(const std::string &host, std::uint16_t port, std::string &error);
    // "HOST:PORT" it listens on.
    const std::string &address() const { return address_; }

    // The descriptors to poll for reading.
    void addTo(std::vector<pollfd> &waiting) const;
    // After a poll that covered addTo()'s descriptors from `first` on: accepts, reads, answers.
    void serve(const std::vector<pollfd> &waiting, std::size_t first);

    // The answer to one command line.
    std::string run(const std::string &line);

private:
    struct Client {
        int fd;
        std::string input;
    };

    SimController &controller_;
    SimFraming framing_;
    SimRegisterFile *state_;
    int listener_ = -1;
    std::string address_;
    std::vector<Client> clients_;
};

// The counters as jetter-sim prints them at its stop: "requests N replies N ...".
std::string simCountersText(const SimCounters &counters);

#endif
