// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_HTTP_HTTP_SIDE_H
#define JETTER_GATEWAY_HTTP_HTTP_SIDE_H

// The gateway's HTTP side, on the server of http/http_server.h:
//
// | path                 | what                                                        |
// |----------------------|-------------------------------------------------------------|
// | GET /                | the status page (its script /status.js, Debian's Chart.js   |
// |                      | from /javascript/chart.js/, as Debian's web packages serve it)|
// | GET /metrics         | Prometheus text (http/metrics_text.h)                       |
// | GET /api/tags        | every tag (http/api_json.h)                                 |
// | GET /api/line        | the line's state, cycle figures and counters                |
// | GET /api/history     | the trends (http/trend_history.h)                           |
// | GET /api/events      | server-sent events: tag, line and (at most once a second)   |
// |                      | cycle; first every tag and the line as they are             |
// | POST /api/write      | {"tag": NAME, "value": N or [N, ...]}, in the tag's unit,   |
// |                      | with "Authorization: Bearer TOKEN": the write path of       |
// |                      | Modbus and MQTT; {"result": "done"} or the outcome's word   |
//
// Writes: 403 while [http] writable is off; 401 without the token, 403 with another; 400 for
// a value the tag cannot take or a malformed body, 404 for an unknown tag; then 200 done,
// 502 failed, dropped or superseded, 504 timeout. A request body larger than
// max_request_bytes gets 413 before it is read, one with a Content-Encoding 415.

#include <memory>
#include <optional>
#include <string>

#include "gateway/config/gateway_config.h"
#include "gateway/http/event_hub.h"
#include "gateway/http/http_server.h"
#include "gateway/http/line_metrics.h"
#include "gateway/http/trend_history.h"
#include "gateway/tags/value_cache.h"
#include "gateway/tags/write_tracker.h"
#include "hostcore/exchange/exchange_observer.h"

class ModbusRequests;
class ModbusServer;
class MqttSide;

// The other sides whose figures the metrics show; null when a side is off.
struct HttpSideSources {
    const ModbusRequests *modbusRequests = nullptr;
    const ModbusServer *modbusServer = nullptr;
    const MqttSide *mqtt = nullptr;
};

class HttpSide : public ExchangeObserver {
public:
    HttpSide(const GatewayConfig &config, const ValueCache &cache, WriteTracker &tracker,
             const std::vector<HostTag> &tags);
    ~HttpSide() override;
    HttpSide(const HttpSide &) = delete;
    HttpSide &operator=(const HttpSide &) = delete;

    void setSources(const HttpSideSources &sources) { sources_ = sources; }
    bool start(std::string &error);
    void stop();
    int port() const { return server_.port(); }

    // The figures come in first: put metrics() before this side among the loop's observers.
    LineMetrics &metrics() { return metrics_; }

    // From the value cache's listener, on the loop's thread.
    void tagUpdated(int tag, const TagValue &value);
    void cycleEnded() override;
    void lineChanged(const LineState &line) override;

private:
    void routes();
    void serveMetrics(httplib::Response &response) const;
    void serveEvents(httplib::Response &response);
    void serveWrite(const httplib::Request &request, httplib::Response &response);
    std::vector<std::string> snapshotEvents() const;

    const GatewayConfig &config_;
    const ValueCache &cache_;
    WriteTracker &tracker_;
    HttpSideSources sources_;
    LineMetrics metrics_;
    TrendHistory history_;
    EventHub hub_;
    HttpServer server_;
    std::string page_;
    std::chrono::steady_clock::time_point lastCycleEvent_;
};

#endif
