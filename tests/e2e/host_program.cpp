// SPDX-License-Identifier: MIT
#include "host_program.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {
constexpr std::chrono::seconds kStartTimeout(10);

SimProgram startSim(const std::vector<std::string> &options, const std::string &prefix)
{
    SimProgram sim;
    sim.process = std::make_unique<ChildProcess>(JETTER_SIM_PATH, options);
    const std::optional<std::string> line =
        sim.process->readLineStartingWith(prefix, kStartTimeout);
    if (!line) {
        ADD_FAILURE() << "jetter-sim printed no '" << prefix
                      << "' line; stderr: " << sim.process->errors();
        return sim;
    }
    sim.address = line->substr(prefix.size());
    if (std::find(options.begin(), options.end(), "--control") != options.end()) {
        const std::optional<std::string> control =
            sim.process->readLineStartingWith("control ", kStartTimeout);
        if (!control)
            ADD_FAILURE() << "jetter-sim printed no control line";
        sim.control = control.value_or("control ").substr(8);
    }
    return sim;
}
} // namespace

int connectToLoopback(const std::string &address)
{
    const std::size_t colon = address.rfind(':');
    sockaddr_in peer = {};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    peer.sin_port = htons(static_cast<std::uint16_t>(std::stoi(address.substr(colon + 1))));
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string simCommand(const std::string &control, const std::string &line)
{
    const int fd = connectToLoopback(control);
    if (fd < 0) {
        ADD_FAILURE() << "cannot reach the control channel " << control;
        return {};
    }
    const std::string text = line + "\n";
    std::string answer;
    if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size())) {
        char byte = 0;
        pollfd ready = {fd, POLLIN, 0};
        while (poll(&ready, 1, 5000) == 1 && read(fd, &byte, 1) == 1 && byte != '\n')
            answer += byte;
    }
    close(fd);
    return answer;
}

QJsonObject parseJsonLine(const std::string &line)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

int number(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toInt();
}

QJsonObject objectAt(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toObject();
}

QString textAt(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString();
}

bool containsMatch(const std::string &text, const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern))
        .match(QString::fromStdString(text))
        .hasMatch();
}

int capturedNumber(const std::string &text, const char *pattern)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QString::fromLatin1(pattern)).match(QString::fromStdString(text));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

std::vector<QJsonObject> HostResult::events() const
{
    std::vector<QJsonObject> parsed;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.front() == '{')
            parsed.push_back(parseJsonLine(line));
    }
    return parsed;
}

std::vector<QJsonObject> HostResult::eventsOf(const char *kind) const
{
    std::vector<QJsonObject> matching;
    for (const QJsonObject &event : events()) {
        if (event.value(QLatin1String("event")).toString() == QLatin1String(kind))
            matching.push_back(event);
    }
    return matching;
}

QJsonObject HostResult::lastCycleValues() const
{
    const std::vector<QJsonObject> cycles = eventsOf("cycle");
    return cycles.empty() ? QJsonObject() : cycles.back().value(QLatin1String("values")).toObject();
}

QJsonObject HostResult::summary() const
{
    const std::vector<QJsonObject> summaries = eventsOf("summary");
    return summaries.empty() ? QJsonObject() : summaries.back();
}

HostResult runProgram(const char *path, const std::vector<std::string> &arguments,
                      std::chrono::milliseconds timeout)
{
    const auto start = std::chrono::steady_clock::now();
    ChildProcess host(path, arguments);
    HostResult result;
    const std::optional<int> status = host.wait(timeout);
    result.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds = host.cpuSeconds();
    result.out = host.output();
    result.err = host.errors();
    if (!status)
        ADD_FAILURE() << path << " did not finish in time; stderr: " << result.err;
    result.exitStatus = status.value_or(-1);
    return result;
}

HostResult runHost(const std::vector<std::string> &arguments, std::chrono::milliseconds timeout)
{
    return runProgram(JETTER_HOST_PATH, arguments, timeout);
}

HostResult runSoak(const std::vector<std::string> &arguments, std::chrono::milliseconds timeout)
{
    return runProgram(JETTER_SOAK_PATH, arguments, timeout);
}

std::unique_ptr<ChildProcess> startHost(const std::vector<std::string> &arguments)
{
    return std::make_unique<ChildProcess>(JETTER_HOST_PATH, arguments);
}

SimProgram startSimOnTcp(const std::vector<std::string> &options, const std::string &listen)
{
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"--listen", listen});
    return startSim(arguments, "listening ");
}

SimProgram startSimOnPty(const std::vector<std::string> &options)
{
    std::vector<std::string> arguments = options;
    arguments.push_back("--pty");
    return startSim(arguments, "pty ");
}

TemporaryFile::TemporaryFile(const std::string &contents)
{
    char pattern[] = "/tmp/jetter-e2e-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0)
        close(fd);
    path_ = pattern;
    std::ofstream(path_) << contents;
}

TemporaryFile::~TemporaryFile()
{
    std::remove(path_.c_str());
}
