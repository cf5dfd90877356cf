// SPDX-License-Identifier: MIT
#include "late_reply_peer.h"

#include <QJsonObject>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {
constexpr int kFirstAddress = 500;
constexpr int kFirstValue = 1001;

std::string tagName(int tag)
{
    return "t" + std::to_string(tag);
}
} // namespace

std::string LateCounts::text() const
{
    return "good " + std::to_string(good) + ", uncertain " + std::to_string(uncertain) +
           ", not good " + std::to_string(notGood) + ", wrong " + std::to_string(wrong);
}

LatePeerRun::LatePeerRun(LatePeer peer, double k, const std::string &framing) : peer_(peer)
{
    // The registers as the frames address them: a delimited port has no station.
    const std::string station = framing == "delimited" ? "-1" : "1";
    std::string registers;
    for (int tag = 0; tag < kTags; ++tag)
        registers += station + " 6 " + std::to_string(kFirstAddress + tag) + " " +
                     std::to_string(kFirstValue + tag) + "\n";
    state_ = std::make_unique<TemporaryFile>(registers);
    std::vector<std::string> options = {"--framing",    framing,  "--state",
                                        state_->path(), "--seed", "5"};
    if (k == kRandomDelay)
        options.insert(options.end(), {"--jitter", std::to_string(5 * kLateTimeoutMs)});
    else
        options.insert(options.end(), {"--delay", std::to_string(std::lround(k * kLateTimeoutMs))});
    if (peer != LatePeer::TcpDropping)
        options.insert(options.end(), {"--baud", std::to_string(kLateBaud)});
    if (peer == LatePeer::TcpForwarding)
        options.push_back("--forward-late");
    sim_ = peer == LatePeer::Pty ? startSimOnPty(options) : startSimOnTcp(options, "127.0.0.1:0");
}

std::vector<std::string> LatePeerRun::hostLink() const
{
    std::vector<std::string> link = {peer_ == LatePeer::Pty ? "--serial" : "--tcp", sim_.address};
    if (peer_ != LatePeer::TcpDropping)
        link.insert(link.end(), {"--baud", std::to_string(kLateBaud)});
    return link;
}

std::vector<std::string> LatePeerRun::tagOptions() const
{
    std::vector<std::string> tags;
    for (int tag = 0; tag < kTags; ++tag)
        tags.insert(tags.end(),
                    {"--tag", tagName(tag) + ":6:" + std::to_string(kFirstAddress + tag)});
    return tags;
}

std::string LatePeerRun::gatewayLink() const
{
    const std::string baud =
        peer_ == LatePeer::TcpDropping ? "" : "baud = " + std::to_string(kLateBaud) + "\n";
    if (peer_ == LatePeer::Pty)
        return "[link]\nkind = \"serial\"\ndevice = \"" + sim_.address + "\"\n" + baud;
    const std::size_t colon = sim_.address.rfind(':');
    return "[link]\nkind = \"tcp\"\nhost = \"" + sim_.address.substr(0, colon) +
           "\"\nport = " + sim_.address.substr(colon + 1) + "\n" + baud;
}

std::string LatePeerRun::gatewayTags() const
{
    std::string tags;
    for (int tag = 0; tag < kTags; ++tag)
        tags += "[[tag]]\nname = \"" + tagName(tag) +
                "\"\ntype = 6\naddress = " + std::to_string(kFirstAddress + tag) + "\n";
    return tags;
}

void LatePeerRun::count(int tag, const std::string &quality, long long value,
                        LateCounts &counts) const
{
    if (quality == "good")
        ++(value == kFirstValue + tag ? counts.good : counts.wrong);
    else if (quality == "uncertain")
        ++counts.uncertain;
    else
        ++counts.notGood;
}

LateCounts LatePeerRun::countCycles(const HostResult &result) const
{
    LateCounts counts;
    for (const QJsonObject &cycle : result.eventsOf("cycle")) {
        const QJsonObject values = cycle.value(QLatin1String("values")).toObject();
        const QJsonObject qualities = cycle.value(QLatin1String("quality")).toObject();
        for (int tag = 0; tag < kTags; ++tag) {
            const QString name = QString::fromStdString(tagName(tag));
            count(tag, qualities.value(name).toString().toStdString(),
                  values.value(name).toVariant().toLongLong(), counts);
        }
    }
    return counts;
}

void LatePeerRun::countPayload(const std::string &tag, const nlohmann::json &payload,
                               LateCounts &counts) const
{
    if (!payload.is_object() || tag.size() < 2 || tag[0] != 't')
        return;
    const nlohmann::json value = payload.value("value", nlohmann::json());
    const nlohmann::json quality = payload.value("quality", nlohmann::json());
    count(std::stoi(tag.substr(1)), quality.is_string() ? quality.get<std::string>() : "",
          value.is_number() ? value.get<long long>() : -1, counts);
}
