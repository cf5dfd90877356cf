// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_STOP_SIGNAL_H
#define JETTER_SIM_STOP_SIGNAL_H

// SIGINT and SIGTERM end jetter-sim cleanly. The handler writes one byte into a pipe whose
// read end every wait of the program polls beside its link, so a signal that arrives just
// before a wait still ends it at once. SIGPIPE is ignored: a peer that left shows as a failed
// write instead.

class SimStopSignal {
public:
    SimStopSignal();
    ~SimStopSignal();
    SimStopSignal(const SimStopSignal &) = delete;
    SimStopSignal &operator=(const SimStopSignal &) = delete;

    bool installed() const { return readFd_ >= 0; }
    // Readable once a stop was requested.
    int fd() const { return readFd_; }
    // Whether a stop was requested; a flag the handler sets, read without a system call.
    bool requested() const;

private:
    int readFd_ = -1;
    int writeFd_ = -1;
};

#endif
