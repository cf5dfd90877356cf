#ifndef JETTER_TESTS_SIM_PROCESS_H
#define JETTER_TESTS_SIM_PROCESS_H

// jetter-sim started as a child process, its standard output and error on pipes, standard
// input from /dev/null. The destructor kills a child that is still running.

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string> &arguments);
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    bool started() const { return pid_ > 0; }
    // The next line of standard output without its newline; empty after timeoutMs.
    std::string readLine(int timeoutMs);
    void sendSignal(int signal) const;
    // The exit status, or -1 when the child did not exit normally within timeoutMs.
    int waitForExit(int timeoutMs);
    // What is left on standard output and all of standard error; call after waitForExit.
    std::string remainingOutput();
    std::string errorOutput();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outBuffer_;
};

// Reads until size bytes arrived or timeoutMs ran out; returns what arrived.
std::vector<std::uint8_t> readFor(int fd, std::size_t size, int timeoutMs);

#endif
