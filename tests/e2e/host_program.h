// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_E2E_HOST_PROGRAM_H
#define JETTER_TESTS_E2E_HOST_PROGRAM_H

// Runs the real programs as a user does: jetter-host and jetter-soak (which load the built
// libjetter.so beside them) and jetter-sim. Most runs ask for --json and read the events.

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/child_process.h"

struct HostResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
    double cpuSeconds = 0;
    double wallSeconds = 0;

    // The JSON events on standard output, in order.
    std::vector<QJsonObject> events() const;
    std::vector<QJsonObject> eventsOf(const char *kind) const;
    QJsonObject lastCycleValues() const;
    QJsonObject summary() const;
};

// Runs a program with the arguments; a run longer than `timeout` fails the test.
HostResult runProgram(const char *path, const std::vector<std::string> &arguments,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));

// jetter-host, and jetter-soak (which prints as jetter-host does).
HostResult runHost(const std::vector<std::string> &arguments,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30));
HostResult runSoak(const std::vector<std::string> &arguments,
                   std::chrono::milliseconds timeout = std::chrono::seconds(30));

std::unique_ptr<ChildProcess> startHost(const std::vector<std::string> &arguments);

// jetter-sim started on loopback TCP (port chosen by the system) or a pseudo-terminal, with
// the address it printed first.
struct SimProgram {
    std::unique_ptr<ChildProcess> process;
    std::string address; // "127.0.0.1:PORT" or "/dev/pts/N"
    std::string control; // with --control: "127.0.0.1:PORT" of the control channel
};

SimProgram startSimOnTcp(const std::vector<std::string> &options, const std::string &listen);
SimProgram startSimOnPty(const std::vector<std::string> &options);

// A client connection to "127.0.0.1:PORT", or -1.
int connectToLoopback(const std::string &address);

// One command on jetter-sim's control channel at `control`, and its answer line (empty when
// none came).
std::string simCommand(const std::string &control, const std::string &line);

// A file that lives as long as the object, for tag files.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string &contents);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    const std::string &path() const { return path_; }

private:
    std::string path_;
};

QJsonObject parseJsonLine(const std::string &line);

// The integer under `key` in a JSON event, 0 when there is none.
int number(const QJsonObject &object, const char *key);
// The object and the text under `key`, empty when there is none.
QJsonObject objectAt(const QJsonObject &object, const char *key);
QString textAt(const QJsonObject &object, const char *key);

// Whether `text` holds a match of the regular expression `pattern`.
bool containsMatch(const std::string &text, const char *pattern);

// The first number captured by `pattern` in `text`, or -1.
int capturedNumber(const std::string &text, const char *pattern);

#endif
