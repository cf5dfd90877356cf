/*
 * Runs a program as a child process, gives the caller its output through two pipes, and reads
 * bytes from a descriptor against a deadline. pid_ is positive from a successful spawn until
 * waitForExit reaps the child; sendSignal, waitForExit and the destructor check it before they
 * act. readLine reads in chunks and keeps what follows the line in outBuffer_, which
 * remainingOutput puts before the rest of the pipe. remainingOutput and errorOutput read to end of
 * file and so block while the child holds its end open, which is why waitForExit comes first.
 */
#include "tests/sim/sim_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {
using Clock = std::chrono::steady_clock;

int remainingMs(Clock::time_point deadline)
{
    // The cast drops fractions: with 0.6 ms left the result is 0, and poll looks once without
    // waiting.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

std::string readToEnd(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}
} // namespace

SimProcess::SimProcess(const std::vector<std::string> &arguments)
{
    int out[2];
    int err[2];
    // O_CLOEXEC keeps the pipe ends themselves out of the child; dup2 clears the flag on the
    // copies at 1 and 2.
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    std::vector<std::string> argvText{JETTER_SIM_PROGRAM};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    // argv points into the strings of argvText, which must stay unchanged until posix_spawn
    // returns.
    for (std::string &a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write ends must go, or its reads would never see end of file.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
}

SimProcess::~SimProcess()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
    if (err_ >= 0)
        close(err_);
}

std::string SimProcess::readLine(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The buffer is searched before poll: when one read brought two lines, the second call
        // returns its line without waiting.
        const auto newline = outBuffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = outBuffer_.substr(0, newline);
            outBuffer_.erase(0, newline + 1);
            return line;
        }
        pollfd waiting = {out_, POLLIN, 0};
        if (poll(&waiting, 1, remainingMs(deadline)) <= 0)
            return {};
        char buffer[256];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0)
            return {};
        outBuffer_.append(buffer, static_cast<std::size_t>(n));
    }
}

void SimProcess::sendSignal(int signal) const
{
    if (pid_ > 0)
        kill(pid_, signal);
}

int SimProcess::waitForExit(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // Once the child is reaped its number may go to another process, so it must not be
            // signalled again.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (done < 0 || remainingMs(deadline) == 0)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

std::string SimProcess::remainingOutput()
{
    return outBuffer_ + readToEnd(out_);
}

std::string SimProcess::errorOutput()
{
    return readToEnd(err_);
}

std::vector<std::uint8_t> readFor(int fd, std::size_t size, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < size) {
        pollfd waiting = {fd, POLLIN, 0};
        if (poll(&waiting, 1, remainingMs(deadline)) <= 0)
            break;
        std::uint8_t buffer[256];
        // Asks for no more than is missing, so later bytes stay in the descriptor for the next
        // call.
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, size - bytes.size()));
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}
