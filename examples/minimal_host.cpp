// SPDX-License-Identifier: MIT
// minimal_host: the smallest complete host of libjetter.so, written to be copied.
//
//   minimal_host DRIVER HOST:PORT TAGS [PASSES]
//
// It loads the driver from the path DRIVER, hands it the settings and the tags of the tag
// file TAGS (one a line: NAME TYPE ADDRESS [COUNT], '#' starts a comment), writes
// speed = 1234 (data type 6, address 500) and reads it back once, then polls the tags over
// TCP for PASSES passes (default 3), printing every value after each pass.
//
// Exit status: 0 when all went well; 1 when a variable was given up, the controller stayed
// silent for a whole pass or the connection closed; 2 for a usage or set-up error.
//
// The driver never touches the link: the host asks it for a frame, sends the frame, collects
// the reply and hands it back, all on one thread. Every wait below is bounded.

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "jetter/jetter.h"

namespace {
// How long a reply may take to come.
constexpr std::chrono::milliseconds kReplyTimeout(250);
// Room for a reply: more than any reply the driver expects, so that a stray reply arriving
// behind the expected one shows as extra bytes instead of staying behind for the next read.
constexpr int kReplyRoom = 4096;

// Our identifiers for the write and the once-read. The cyclic entries the driver builds from
// the tags carry hostId 0 and hostSubId -1, so nonzero ids keep the three apart.
constexpr std::int32_t kWriteId = 1;
constexpr std::int32_t kOnceReadId = 2;
constexpr std::int32_t kSubId = 1;
// Ours to choose: the driver hands the tag back in every callback, and the check code marks
// the requests whose replies it checks with the matched-code check (result code 1, not 100).
constexpr std::int32_t kCallbackTag = 7;
constexpr std::int32_t kCheckCode = 1;

// The exports, resolved by name; their types come from the public header.
struct Driver {
    decltype(&SetComInfo) setComInfo = nullptr;
    decltype(&RegistCallBackFuncIntf) registerCallback = nullptr;
    decltype(&ReCreatReadVarList) setTags = nullptr;
    decltype(&AddListOnceReadVar) addOnceRead = nullptr;
    decltype(&SetRegisterData) setRegisterData = nullptr;
    decltype(&GetRegisterData) getRegisterData = nullptr;
    decltype(&ComCommunication) nextRequest = nullptr;
    decltype(&DataCom) handReply = nullptr;
};

template <typename Function> bool resolve(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr)
        std::fprintf(stderr, "minimal_host: the driver has no export %s\n", name);
    return function != nullptr;
}

struct Tag {
    QString name;
    std::int32_t dataType = 0;
    QString addressText;
    std::int32_t count = 1;
    bool finished = false; // finished, good or given up, since the pass began
    bool good = false;     // and that finish was a good reply
};

// Reads NAME TYPE ADDRESS [COUNT] lines. Names must differ: results are matched by name.
bool readTags(const char *path, std::vector<Tag> &tags)
{
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "minimal_host: cannot read the tag file %s\n", path);
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<QString> fields;
        for (std::string word; words >> word;)
            fields.push_back(QString::fromStdString(word));
        if (fields.empty())
            continue;
        Tag tag;
        bool typeOk = false, addressOk = false, countOk = true;
        if (fields.size() == 3 || fields.size() == 4) {
            tag.name = fields[0];
            tag.dataType = fields[1].toInt(&typeOk);
            tag.addressText = fields[2];
            const int address = fields[2].toInt(&addressOk);
            addressOk = addressOk && address >= 0;
            if (fields.size() == 4)
                tag.count = fields[3].toInt(&countOk);
        }
        bool unique = true;
        for (const Tag &other : tags)
            unique = unique && other.name != tag.name;
        if (!typeOk || tag.dataType < 0 || tag.dataType > 8 || !addressOk || !countOk ||
            tag.count < 1 || !unique) {
            std::fprintf(stderr,
                         "minimal_host: %s:%d: expected a new NAME, TYPE 0-8, ADDRESS "
                         "and optionally COUNT\n",
                         path, number);
            return false;
        }
        tags.push_back(tag);
    }
    return true;
}

// A tag's values from the driver's register image: bit types (0-2) come as one byte an
// element, 0 or 1; word types as four bytes an element, least significant first.
std::string valueText(const Driver &driver, const Tag &tag)
{
    QByteArray bytes;
    const int width = tag.dataType <= 2 ? 1 : 4;
    if (driver.getRegisterData(tag.name, tag.dataType, tag.addressText, 0, bytes, tag.count) == 0 ||
        bytes.size() < tag.count * width)
        return "?";
    std::string text;
    for (int i = 0; i < tag.count; ++i) {
        std::uint32_t value = 0;
        for (int b = width - 1; b >= 0; --b)
            value = value << 8 | static_cast<std::uint8_t>(bytes.at(i * width + b));
        text += (i > 0 ? ", " : "") + std::to_string(static_cast<std::int32_t>(value));
    }
    return tag.count > 1 ? "[" + text + "]" : text;
}

// The callback's last report. The driver calls it on the exchange thread, inside
// ComCommunication or DataCom, so a plain variable does; the loop acts on it after the call.
struct OnceReadReport {
    bool arrived = false;
    std::int32_t callbackTag = 0, hostId = 0, hostSubId = 0, status = 0;
};
OnceReadReport onceReadReport;

void JETTER_CALL onceReadEnded(std::int32_t callbackTag, std::int32_t hostId,
                               std::int32_t hostSubId, std::int32_t status)
{
    onceReadReport = {true, callbackTag, hostId, hostSubId, status};
}

// Connects to HOST:PORT: a blocking socket, or -1. SO_SNDTIMEO bounds connect() and every
// send on Linux; replies are waited for with poll().
int connectTo(const std::string &target)
{
    const std::size_t colon = target.rfind(':');
    if (colon == std::string::npos)
        return -1;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(target.substr(0, colon).c_str(), target.substr(colon + 1).c_str(), &hints,
                    &found) != 0)
        return -1;
    int fd = -1;
    for (const addrinfo *address = found; address != nullptr && fd < 0;
         address = address->ai_next) {
        fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        const timeval limit{2, 0};
        if (fd >= 0 && (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0 ||
                        connect(fd, address->ai_addr, address->ai_addrlen) != 0)) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    const int on = 1; // frames are small and each waits for its reply: send them at once
    if (fd >= 0)
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Drops what arrived since the last reply, waiting up to `listen` for more: a reply that
// came after its timeout, or a stray byte. Left there, it would be read as the next reply,
// and every reply after it would be taken for the one before. Returns the bytes dropped, -1
// when the connection closed.
int dropStrayInput(int fd, std::chrono::milliseconds listen)
{
    using namespace std::chrono;
    const steady_clock::time_point deadline = steady_clock::now() + listen;
    char junk[512];
    int dropped = 0;
    for (;;) {
        const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
        pollfd ready{fd, POLLIN, 0};
        const int events = poll(&ready, 1, left > 0 ? static_cast<int>(left) : 0);
        if (events < 0 && errno == EINTR)
            continue;
        if (events == 0)
            return dropped;
        const ssize_t got = events > 0 ? recv(fd, junk, sizeof junk, 0) : -1;
        if (got <= 0)
            return -1;
        dropped += static_cast<int>(got);
    }
}

bool sendFrame(int fd, const QByteArray &frame)
{
    for (int sent = 0; sent < frame.size();) {
        const ssize_t done = send(fd, frame.constData() + sent,
                                  static_cast<std::size_t>(frame.size() - sent), MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        sent += static_cast<int>(done);
    }
    return true;
}

// Collects a reply until `expected` bytes are there (-1: any length, so until the timeout)
// or the timeout runs out, without waiting after the expected count. One recv may bring
// more: the real count goes to the driver, which takes it as a wrong length and retries
// rather than decode two replies run together. Returns the count, -1 when the connection
// closed.
int receiveReply(int fd, int expected, char *buffer)
{
    using namespace std::chrono;
    const steady_clock::time_point deadline = steady_clock::now() + kReplyTimeout;
    int got = 0;
    while (got < kReplyRoom && (expected < 0 || got < expected)) {
        const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
        pollfd ready{fd, POLLIN, 0};
        const int events = left > 0 ? poll(&ready, 1, static_cast<int>(left)) : 0;
        if (events < 0 && errno == EINTR)
            continue;
        if (events <= 0)
            break;
        const ssize_t more = recv(fd, buffer + got, static_cast<std::size_t>(kReplyRoom - got), 0);
        if (more <= 0)
            return -1;
        got += static_cast<int>(more);
    }
    return got;
}
} // namespace

int main(int argc, char **argv)
{
    using std::chrono::milliseconds;
    int passes = argc == 5 ? QString::fromLocal8Bit(argv[4]).toInt() : 3;
    if (argc < 4 || argc > 5 || passes < 1) {
        std::fprintf(stderr, "usage: minimal_host DRIVER HOST:PORT TAGS [PASSES]\n");
        return 2;
    }
    std::vector<Tag> tags;
    if (!readTags(argv[3], tags))
        return 2;
    if (tags.empty()) {
        std::fprintf(stderr, "minimal_host: %s holds no tag\n", argv[3]);
        return 2;
    }

    // RTLD_NOW: a library with unresolved references fails here, not at its first call.
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "minimal_host: cannot load the driver: %s\n", dlerror());
        return 2;
    }
    Driver driver;
    if (!resolve(library, "SetComInfo", driver.setComInfo) ||
        !resolve(library, "RegistCallBackFuncIntf", driver.registerCallback) ||
        !resolve(library, "ReCreatReadVarList", driver.setTags) ||
        !resolve(library, "AddListOnceReadVar", driver.addOnceRead) ||
        !resolve(library, "SetRegisterData", driver.setRegisterData) ||
        !resolve(library, "GetRegisterData", driver.getRegisterData) ||
        !resolve(library, "ComCommunication", driver.nextRequest) ||
        !resolve(library, "DataCom", driver.handReply)) {
        dlclose(library);
        return 2;
    }

    // The driver keeps a pointer to this record and reads it at every use: it lives until
    // the library is unloaded. Settings and callback come before the lists.
    ComInfo settings{};
    settings.framing = 0; // delimited frames
    settings.retryLimit = 2;
    settings.setRegisterMode = 2; // SetRegisterData writes to the controller
    settings.checkCode = kCheckCode;
    settings.callbackTag = kCallbackTag;
    driver.setComInfo(&settings);
    driver.registerCallback(onceReadEnded, 0);

    // The driver reads the tag records during the call and keeps copies of its own.
    std::vector<TagRecord> records(tags.size());
    TagList tagList;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        records[i].dataType = static_cast<std::uint8_t>(tags[i].dataType);
        records[i].addressText = tags[i].addressText;
        records[i].name = tags[i].name;
        records[i].count = tags[i].count;
        tagList.append(&records[i]);
    }
    const bool tagsTaken = driver.setTags(&tagList) == static_cast<std::int32_t>(tags.size());

    // speed = 1234: word types take four bytes a value, least significant first, and a
    // count of 16-bit halves, two a value.
    const QString speed = QStringLiteral("speed"), speedAddress = QStringLiteral("500");
    const QByteArray value1234("\xD2\x04\x00\x00", 4);
    const bool writeTaken =
        driver.setRegisterData(speed, 6, speedAddress, 0, value1234, 2, kWriteId, kSubId) != 0;

    // Read speed once. Mode 0: the driver fills in the address and station. The callback
    // reports only once-reads of the settings' checkCode.
    VarInfo onceRead;
    onceRead.hostId = kOnceReadId;
    onceRead.hostSubId = kSubId;
    onceRead.checkCode = kCheckCode;
    onceRead.name = speed;
    onceRead.addressText = speedAddress;
    onceRead.dataType = 6;
    onceRead.count = 1;
    const bool onceReadTaken = driver.addOnceRead(&onceRead, 0) != 0;

    if (!tagsTaken || !writeTaken || !onceReadTaken) {
        std::fprintf(stderr, "minimal_host: the driver refused the tags, the write or the read\n");
        dlclose(library);
        return 2;
    }
    const int fd = connectTo(argv[2]);
    if (fd < 0) {
        std::fprintf(stderr, "minimal_host: cannot connect to %s\n", argv[2]);
        dlclose(library);
        return 2;
    }

    long frames = 0, good = 0, retries = 0, givenUp = 0, strayBytes = 0;
    int pass = 0, goodInPass = 0, idle = 0;
    bool onceReadGivenUp = false, silent = false, lost = false, replyLate = false;
    std::vector<char> reply(kReplyRoom);
    const Tag speedTag{speed, 6, speedAddress, 1};
    auto takeOnceReadReport = [&] {
        const OnceReadReport report = onceReadReport;
        onceReadReport.arrived = false;
        if (!report.arrived || report.callbackTag != kCallbackTag || report.hostId != kOnceReadId ||
            report.hostSubId != kSubId)
            return;
        onceReadGivenUp = report.status != 1; // 1 finished well, 2 given up
        const std::string outcome =
            onceReadGivenUp ? "given up" : "= " + valueText(driver, speedTag);
        std::printf("read once: speed %s\n", outcome.c_str());
    };

    while (pass < passes && !silent && !lost) {
        RequestFrame *request = driver.nextRequest();
        takeOnceReadReport();
        if (request == nullptr) {
            // Nothing to send now: ask again shortly, but not for ever.
            lost = ++idle > 100;
            usleep(10000);
            continue;
        }
        idle = 0;
        // After a reply that did not come in time, listen one timeout more before sending
        // again: a controller that was only slow answers now, and its late reply is dropped
        // here. Sent at once, the retry would have the late reply taken for its own, and its
        // own reply would come after the next send, taken for that request's reply.
        const int dropped = dropStrayInput(fd, replyLate ? kReplyTimeout : milliseconds(0));
        replyLate = false;
        if (dropped < 0 || !sendFrame(fd, request->frame)) {
            lost = true;
            break;
        }
        strayBytes += dropped;
        ++frames;
        const int received = receiveReply(fd, request->expectedReplyLength, reply.data());
        if (received < 0) {
            lost = true;
            break;
        }
        replyLate = received < request->expectedReplyLength;
        // From here on `request` is not valid, and `result` only until the next DataCom.
        const VarInfo *result = driver.handReply(QByteArray(reply.data(), received), received);
        // The result code: 1 or 100 good; 0 failed, the same request comes again; any other
        // (41-52, 71-82, 141-152, 171-182) the variable is given up.
        const int code = result->spare;
        const bool isGood = code == 1 || code == 100, isGivenUp = !isGood && code != 0;
        good += isGood ? 1 : 0;
        goodInPass += isGood ? 1 : 0;
        retries += code == 0 ? 1 : 0;
        givenUp += isGivenUp ? 1 : 0;
        // A variable of several frames gets a good reply per frame; only the last finishes
        // it. The result record describes the variable last finished, so it is read only
        // when this reply finished one (or gave one up).
        const bool finished =
            isGivenUp || (isGood && settings.receivedReplies >= settings.expectedReplies);
        if (finished && result->hostId == kWriteId && result->hostSubId == kSubId)
            std::printf("write speed = 1234: %s\n", isGood ? "done" : "given up");
        if (finished && result->hostId == 0 && result->hostSubId == -1) {
            for (Tag &tag : tags) {
                if (tag.name == result->name) {
                    tag.finished = true;
                    tag.good = isGood;
                }
            }
        }
        takeOnceReadReport();

        // The pass ends when every tag has been finished once since it began. ComInfo
        // cycleDone cannot tell: it does not rise while variables are being given up.
        bool passDone = true;
        for (const Tag &tag : tags)
            passDone = passDone && tag.finished;
        if (!passDone)
            continue;
        std::string line = "pass " + std::to_string(++pass) + ":";
        for (Tag &tag : tags) {
            line += " " + tag.name.toStdString() + "=" + (tag.good ? valueText(driver, tag) : "?");
            tag.finished = tag.good = false;
        }
        std::printf("%s\n", line.c_str());
        silent = goodInPass == 0;
        goodInPass = 0;
    }
    if (silent)
        std::fprintf(stderr, "minimal_host: controller silent: no good reply in pass %d\n", pass);
    if (lost)
        std::fprintf(stderr, "minimal_host: %s\n",
                     idle > 0 ? "the driver had nothing to send" : "connection closed");
    std::printf("summary: %d passes, %ld frames, %ld good, %ld retries, %ld given up, %ld stray "
                "bytes dropped\n",
                pass, frames, good, retries, givenUp, strayBytes);
    close(fd);
    dlclose(library);
    return givenUp > 0 || onceReadGivenUp || silent || lost ? 1 : 0;
}
