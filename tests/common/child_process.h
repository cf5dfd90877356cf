// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_CHILD_PROCESS_H
#define JETTER_TESTS_CHILD_PROCESS_H

// A program started by a test, with its standard output and error read through pipes. Every
// wait is bounded, and a child still running when its object goes is killed, so a hanging
// program fails its test instead of stalling the run.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class ChildProcess {
public:
    // `openFiles`, when above 0, limits the program's descriptors (RLIMIT_NOFILE), set in the
    // child before it runs the program.
    ChildProcess(const std::string &program, const std::vector<std::string> &arguments,
                 int openFiles = 0);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool started() const { return pid_ > 0; }
    int pid() const { return pid_; }

    // The next line of standard output, without its newline; none when the time is up or
    // the output ended.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);

    // The next line that starts with `prefix`, skipping the others.
    std::optional<std::string> readLineStartingWith(const std::string &prefix,
                                                    std::chrono::milliseconds timeout);

    void signal(int number);

    // Waits for the exit, reading the rest of both outputs; the exit status, or none when the
    // program did not end in time (it is killed then).
    std::optional<int> wait(std::chrono::milliseconds timeout);

    // Processor time the program used, user and system, once it has ended.
    double cpuSeconds() const { return cpuSeconds_; }

    // Everything read so far (readLine() consumes from the front of the output only).
    const std::string &output() const { return out_; }
    const std::string &errors() const { return err_; }

private:
    // Reads what is there, waiting at most until the deadline; false when nothing is left.
    bool pump(std::chrono::steady_clock::time_point deadline);

    std::string program_;
    int pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
    std::size_t lineStart_ = 0;
    std::optional<int> status_;
    double cpuSeconds_ = 0;
};

#endif
