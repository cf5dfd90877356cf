// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_SPARKPLUG_SPARKPLUG_EDGE_NODE_H
#define JETTER_GATEWAY_SPARKPLUG_SPARKPLUG_EDGE_NODE_H

// The gateway as a Sparkplug B edge node: the node GROUP/NODE, one device a station.
//
// | topic                                | when                                               |
// |--------------------------------------|----------------------------------------------------|
// | spBv1.0/GROUP/NBIRTH/NODE            | each connect (once the primary host is online),    |
// |                                      | and on a rebirth: seq 0, bdSeq, Node Control/      |
// |                                      | Rebirth, the gateway's figures                     |
// | spBv1.0/GROUP/DBIRTH/NODE/DEVICE     | after the NBIRTH for each device that is alive,    |
// |                                      | and when a device comes back: every tag            |
// | spBv1.0/GROUP/DDATA/NODE/DEVICE      | a tag's value or quality changed: that tag alone,  |
// |                                      | by alias, with the time of its read                |
// | spBv1.0/GROUP/NDATA/NODE             | the gateway's figures changed (at most once a s)   |
// | spBv1.0/GROUP/DDEATH/NODE/DEVICE     | its station down, or silent longer than its tags'  |
// |                                      | give-up time, and an exchange more (deviceGiveUp)  |
// | spBv1.0/GROUP/NDEATH/NODE            | the will (QoS 1, not retained), and at a stop      |
// | spBv1.0/GROUP/NCMD/NODE (in)         | Node Control/Rebirth = true: the births again      |
// | spBv1.0/GROUP/DCMD/NODE/DEVICE (in)  | writes of writable tags, as Modbus and MQTT ones   |
// | spBv1.0/STATE/HOST (in)              | with a primary host: births only while online;     |
// |                                      | offline: NDEATH, disconnect, connect again         |
//
// Every message but NDEATH carries seq, 0 at the NBIRTH and one more with each message after
// it, 255 followed by 0. A device is alive while its station is up, or silent for less than
// its tags' give-up time: a single timeout that a retry answers costs no death and rebirth,
// only the tags' STALE quality meanwhile (sparkplug_payload.h).
//
// Tag changes, the line's state and the figures come on the exchange loop's thread; the
// connection's events on its own. One lock guards the node's state and orders its messages;
// it is never held across a call into the write tracker.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gateway/config/gateway_config.h"
#include "gateway/sparkplug/sparkplug_connection.h"
#include "gateway/tags/write_tracker.h"
#include "hostcore/exchange/exchange_observer.h"
#include "hostcore/tags/tag_value.h"

namespace jetter::sparkplug {
class Payload;
}

// What SparkplugEdgeNode::start() checks, without a broker.
bool checkSparkplugSide(const GatewayConfig &config, std::string &error);

class SparkplugEdgeNode : public ExchangeObserver, private SparkplugConnection::Handler {
public:
    // config with the reply timeout resolved (its default filled in).
    SparkplugEdgeNode(const GatewayConfig &config, WriteTracker &tracker);
    ~SparkplugEdgeNode() override;
    SparkplugEdgeNode(const SparkplugEdgeNode &) = delete;
    SparkplugEdgeNode &operator=(const SparkplugEdgeNode &) = delete;

    bool start(std::string &error);
    // The death certificate and the disconnect.
    void stop();

    // On the loop's thread.
    void publishTag(int tag, const TagValue &value);
    void publishStats(const nlohmann::json &stats);
    void lineChanged(const LineState &line) override;
    void answered(const QByteArray &reply, const ExchangeResult &result) override;

private:
    struct Device {
        int station = 0;
        std::string name;
        std::vector<int> tags; // places in the tag list
        StationCondition condition = StationCondition::Down;
        bool linkUp = false;
        std::chrono::steady_clock::time_point silentSince;
        bool alive = false;
        bool born = false; // its DBIRTH went out in this session
    };
    using Payload = jetter::sparkplug::Payload;

    void connected(std::uint64_t bdSeq) override;
    void message(const std::string &topic, const std::string &payload) override;
    void disconnected() override;

    void hostState(const std::string &payload);
    void nodeCommand(const std::string &payload);
    void deviceCommand(const std::string &device, const std::string &payload);

    // With the lock held.
    void birthsLocked();
    void deviceBirthLocked(Device &device);
    void deviceDeathLocked(Device &device);
    void checkDevicesLocked(std::chrono::steady_clock::time_point now);
    void sendLocked(const std::string &type, const std::string &device, Payload &payload);
    std::string nodeDeath(std::uint64_t bdSeq) const;

    const GatewayConfig &config_;
    WriteTracker &tracker_;
    const std::chrono::milliseconds giveUp_;
    std::vector<const GatewayTag *> tags_; // in the tag list's order; null: not published
    std::string topicStart_;               // spBv1.0/GROUP/
    std::unique_ptr<SparkplugConnection> connection_;

    std::mutex mutex_;
    std::vector<TagValue> values_;
    std::vector<Device> devices_;
    std::vector<int> deviceOfTag_; // index into devices_, -1: none
    nlohmann::json figures_ = nlohmann::json::object();
    std::uint64_t bdSeq_ = 0;
    std::uint64_t seq_ = 0; // of the next message
    bool connected_ = false;
    bool session_ = false; // the NBIRTH of this connection went out
    bool hostOnline_ = false;
    std::uint64_t hostTimestamp_ = 0;
};

#endif
