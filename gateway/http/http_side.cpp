// SPDX-License-Identifier: MIT
#include "gateway/http/http_side.h"

#include <future>

#include "gateway/http/api_json.h"
#include "gateway/http/engineering_view.h"
#include "gateway/http/metrics_text.h"
#include "gateway/http/status_page.h"
#include "gateway/log/log.h"
#include "gateway/modbus/modbus_requests.h"
#include "gateway/modbus/modbus_server.h"
#include "gateway/mqtt/mqtt_side.h"
#include "gateway/tags/write_range.h"

namespace {
using nlohmann::json;

// Where Debian's libjs-chart.js installs the library, served as /javascript/chart.js/.
constexpr const char *kChartFolder = "/usr/share/javascript/chart.js";
constexpr auto kKeepAlive = std::chrono::seconds(15); // a comment line on a quiet stream
const char *const kJson = "application/json";

std::string dump(const json &value)
{
    // Invalid UTF-8 in a string is replaced with U+FFFD; the library's default, strict handling
    // would throw here instead.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

void answer(httplib::Response &response, int status, const json &body)
{
    response.status = status;
    response.set_content(dump(body), kJson);
}

void refuse(httplib::Response &response, int status, const std::string &reason)
{
    answer(response, status, {{"result", "refused"}, {"reason", reason}});
}

// Compares in a time that does not tell how much of the token was right.
bool sameToken(const std::string &given, const std::string &token)
{
    // A wrong length is noted in `differ` instead of returning early, and the loop still runs over
    // all of `given`. The index wraps so that a longer `given` stays inside `token`: with "abcd"
    // against "abc", the d meets the a again, and the length has already made the result false.
    unsigned char differ = given.size() == token.size() ? 0 : 1;
    for (std::size_t i = 0; i < given.size(); ++i)
        differ |= static_cast<unsigned char>(given[i] ^ token[i % token.size()]);
    return differ == 0;
}

int statusOf(WriteOutcome outcome)
{
    // Failed, Dropped and Superseded leave the switch for the 502 below. Without a default label,
    // the compiler can warn when an outcome is added and not placed here.
    switch (outcome) {
    case WriteOutcome::Done:
        return 200;
    case WriteOutcome::Timeout:
        return 504;
    case WriteOutcome::Refused:
        return 400;
    case WriteOutcome::Failed:
    case WriteOutcome::Dropped:
    case WriteOutcome::Superseded:
        break;
    }
    return 502;
}
} // namespace

HttpSide::HttpSide(const GatewayConfig &config, const ValueCache &cache, WriteTracker &tracker,
                   const std::vector<HostTag> &tags)
    : config_(config), cache_(cache), tracker_(tracker), metrics_(tags),
      history_(tags.size(), config.http.historySeconds, config.http.historyPoints),
      server_(config.http, logLine)
{
    // The page depends only on `writable`, so it is built once and the same text answers each
    // request. The routes are registered here because start() lets requests in.
    page_ = statusPageHtml(config.http.writable);
    routes();
}

HttpSide::~HttpSide()
{
    stop();
}

bool HttpSide::start(std::string &error)
{
    return server_.start(error);
}

void HttpSide::stop()
{
    // The hub closes first so that streams waiting in it return at once. In the other order a
    // quiet stream could keep its worker for up to kKeepAlive, 15 s, while the server waits for
    // its threads. A second call, as from the destructor after an explicit stop, does no harm.
    hub_.close();
    server_.stop();
}

void HttpSide::routes()
{
    server_.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                 {"X-Frame-Options", "DENY"},
                                 {"Cache-Control", "no-store"}});
    const std::size_t maxBytes = static_cast<std::size_t>(config_.http.maxRequestBytes);
    // Before a body is read: one too large, or compressed (its size unknown until unpacked),
    // is refused unread, and the connection closed, since its bytes would follow.
    server_.set_pre_routing_handler([maxBytes](const httplib::Request &request,
                                               httplib::Response &response) {
        const std::string encoding = request.get_header_value("Content-Encoding");
        if (!encoding.empty() && encoding != "identity") {
            refuse(response, 415, "no Content-Encoding is taken");
        } else if (request.has_header("Content-Length") &&
                   request.get_header_value<std::uint64_t>("Content-Length") > maxBytes) {
            refuse(response, 413, "the body is larger than " + std::to_string(maxBytes) + " bytes");
        } else {
            // A body without Content-Length, such as a chunked one, also gets here; the payload
            // limit that HttpServer's constructor sets covers it. A declared length of exactly
            // maxBytes is accepted.
            return httplib::Server::HandlerResponse::Unhandled;
        }
        HttpServer::closeAfterResponse(response);
        return httplib::Server::HandlerResponse::Handled;
    });
    server_.Get("/", [this](const httplib::Request &, httplib::Response &response) {
        // Scripts may come only from this server and not from the page's own markup, which is why
        // the script has a route of its own and Chart.js is served from a local folder. Inline
        // styles are allowed.
        response.set_header("Content-Security-Policy",
                            "default-src 'self'; style-src 'self' 'unsafe-inline'");
        response.set_content(page_, "text/html; charset=utf-8");
    });
    server_.Get("/status.js", [](const httplib::Request &, httplib::Response &response) {
        response.set_content(statusPageScript(), "text/javascript; charset=utf-8");
    });
    server_.Get("/metrics", [this](const httplib::Request &, httplib::Response &response) {
        serveMetrics(response);
    });
    server_.Get("/api/tags", [this](const httplib::Request &, httplib::Response &response) {
        answer(response, 200, tagsJson(config_, cache_.values(), metrics_.snapshot()));
    });
    server_.Get("/api/line", [this](const httplib::Request &, httplib::Response &response) {
        answer(response, 200, lineJson(metrics_.snapshot()));
    });
    server_.Get("/api/history", [this](const httplib::Request &, httplib::Response &response) {
        answer(response, 200, history_.json());
    });
    server_.Get("/api/events", [this](const httplib::Request &, httplib::Response &response) {
        serveEvents(response);
    });
    server_.Post("/api/write",
                 [this](const httplib::Request &request, httplib::Response &response) {
                     serveWrite(request, response);
                 });
    server_.set_mount_point("/javascript/chart.js", kChartFolder,
                            {{"Cache-Control", "max-age=86400"}});
}

void HttpSide::serveMetrics(httplib::Response &response) const
{
    MetricsInputs inputs;
    inputs.line = metrics_.snapshot();
    inputs.tags = cache_.values();
    // Each source may be null, and then its inputs keep their defaults. `modbus` points at the
    // live counters and not at a copy, so they must outlive the metricsText() call below. Requests
    // without a server count 0 clients.
    if (sources_.modbusRequests != nullptr) {
        inputs.modbus = &sources_.modbusRequests->counters();
        inputs.modbusClients =
            sources_.modbusServer != nullptr ? sources_.modbusServer->clients() : 0;
    }
    if (sources_.mqtt != nullptr) {
        inputs.mqttConnected = sources_.mqtt->connected();
        inputs.mqttPublished = sources_.mqtt->published();
    }
    // Goes through the outcomes by number, so `writes` is indexed by the enumerator's value. This
    // needs Refused to stay the last enumerator, with no gaps before it; one added after it would
    // be left out of the metrics.
    for (int outcome = 0; outcome <= static_cast<int>(WriteOutcome::Refused); ++outcome)
        inputs.writes.push_back(tracker_.outcomes(static_cast<WriteOutcome>(outcome)));
    inputs.httpConnections = server_.connections();
    inputs.httpStreams = server_.streams();
    response.set_content(metricsText(inputs), "text/plain; version=0.0.4; charset=utf-8");
}

std::vector<std::string> HttpSide::snapshotEvents() const
{
    std::vector<std::string> events;
    // One line snapshot serves both the tag events and the line event, so the figures a new stream
    // starts with agree with each other.
    const LineSnapshot line = metrics_.snapshot();
    for (const json &tag : tagsJson(config_, cache_.values(), line))
        events.push_back("event: tag\ndata: " + dump(tag) + "\n\n");
    events.push_back("event: line\ndata: " + dump(lineJson(line)) + "\n\n");
    return events;
}

void HttpSide::serveEvents(httplib::Response &response)
{
    // Takes the slot before anything is queued. Once it is taken, releaseStream() must run exactly
    // once, which the release callback at the end of this method does; the refused path took none
    // and so must not release.
    if (!server_.streamSlot()) {
        refuse(response, 503,
               "already " + std::to_string(config_.http.maxStreams) + " event streams open");
        HttpServer::closeAfterResponse(response);
        return;
    }
    const EventHub::Subscription subscription = hub_.subscribe(snapshotEvents());
    // The handler returns at once and the library then calls the provider again and again on this
    // worker. Each call waits for one batch of events and writes it; false ends the stream. Both
    // lambdas hold the subscription, so its queue lives as long as they do.
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, subscription](std::size_t, httplib::DataSink &sink) {
            std::vector<std::string> events;
            if (server_.stopping() ||
                !hub_.wait(subscription, std::chrono::steady_clock::now() + kKeepAlive, events))
                return false;
            // An empty batch means that 15 s passed without an event. The line starts with a
            // colon, which an EventSource ignores, but writing it lets the server notice a client
            // that has gone and free the worker.
            if (events.empty())
                events.push_back(": quiet\n\n");
            for (const std::string &event : events) {
                if (!sink.write(event.data(), event.size()))
                    return false;
            }
            return true;
        },
        [this, subscription](bool) {
            // Runs when the library is done with the response, however the stream ended, and so
            // gives back both the subscription and the slot.
            hub_.unsubscribe(subscription);
            server_.releaseStream();
        });
}

// Checks from the cheapest and most general to the particular: writes enabled, token, body, tag,
// range. Nothing reaches the tracker until all have passed. The handler then blocks its worker
// until the outcome is known or the time limit passes.
void HttpSide::serveWrite(const httplib::Request &request, httplib::Response &response)
{
    if (!config_.http.writable) {
        refuse(response, 403, "writes are off: [http] writable and token_file turn them on");
        return;
    }
    const std::string authorization = request.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    if (authorization.compare(0, scheme.size(), scheme) != 0) {
        response.set_header("WWW-Authenticate", "Bearer");
        refuse(response, 401, "a write needs the token: Authorization: Bearer TOKEN");
        return;
    }
    if (!sameToken(authorization.substr(scheme.size()), config_.http.token)) {
        refuse(response, 403, "not the token");
        return;
    }
    // With exceptions off, malformed JSON gives a discarded value, for which is_object() is false,
    // so it ends in the 400 below. contains() has to come first, as [] on a const object must not
    // be given a missing key.
    const json body = json::parse(request.body, nullptr, false);
    const json *name = body.is_object() && body.contains("tag") ? &body["tag"] : nullptr;
    const json *value = body.is_object() && body.contains("value") ? &body["value"] : nullptr;
    std::vector<double> engineering;
    if (value != nullptr && value->is_number())
        engineering.push_back(value->get<double>());
    // Anything but an array is replaced by an empty one, so a single number taken above stays as
    // it is. One element that is no number voids the whole list: [1, "x"] and [] both leave
    // `engineering` empty and are refused.
    for (const json &element : value != nullptr && value->is_array() ? *value : json::array()) {
        if (!element.is_number()) {
            engineering.clear();
            break;
        }
        engineering.push_back(element.get<double>());
    }
    if (name == nullptr || !name->is_string() || engineering.empty()) {
        refuse(response, 400, "expected {\"tag\": NAME, \"value\": a number or numbers}");
        return;
    }
    const GatewayTag *tag = nullptr;
    for (const GatewayTag &candidate : config_.tags) {
        if (candidate.tag.name.toStdString() == name->get<std::string>())
            tag = &candidate;
    }
    if (tag == nullptr) {
        refuse(response, 404, "no such tag");
        return;
    }
    if (!tag->writable) {
        refuse(response, 403, "not a writable tag");
        return;
    }
    // The value in the tag's engineering unit, to the raw one the controller takes.
    std::vector<std::int64_t> values;
    for (const double one : engineering) {
        const RawConversion raw =
            rawFromEngineering(one, tag->scaling, wireRange(tag->tag, config_.driver.framing));
        if (!raw.ok) {
            refuse(response, 400, raw.reason);
            return;
        }
        values.push_back(raw.raw);
    }
    // Checks the list as a whole while it is still 64 bits wide; the narrowing to 32 bits for the
    // tracker comes after.
    const std::string problem = writeRangeProblem(tag->tag, config_.driver.framing, values);
    if (!problem.empty()) {
        refuse(response, 400, problem);
        return;
    }
    // Shared with the callback because the outcome may come after this handler has given up and
    // returned. The promise then still exists, and the late result is simply not read. The
    // callback must run at most once, since a second set_value() throws.
    auto outcome = std::make_shared<std::promise<std::pair<WriteOutcome, std::string>>>();
    std::future<std::pair<WriteOutcome, std::string>> answered = outcome->get_future();
    tracker_.write(tag->tag, stationOf(*tag, config_.driver), 0,
                   std::vector<std::int32_t>(values.begin(), values.end()),
                   [outcome](WriteOutcome result, const std::string &reason) {
                       outcome->set_value({result, reason});
                   });
    // The tracker answers every write within its timeout; the margin covers its timer.
    const auto limit = std::chrono::milliseconds(static_cast<long long>(config_.writeTimeoutMs)) +
                       std::chrono::seconds(1);
    // With a write timeout of 2000 ms the wait is at most 3000 ms. This 504 is for a tracker that
    // stayed silent; a timeout it reports itself gets its 504 through statusOf().
    if (answered.wait_for(limit) != std::future_status::ready) {
        answer(response, 504, {{"result", "timeout"}});
        return;
    }
    const auto [result, reason] = answered.get();
    json reply = {{"result", writeOutcomeText(result)}};
    if (!reason.empty())
        reply["reason"] = reason;
    answer(response, statusOf(result), reply);
}

void HttpSide::tagUpdated(int tag, const TagValue &value)
{
    // Saves building the JSON on each update when no stream is open.
    if (!hub_.hasSubscribers())
        return;
    hub_.publish("tag", dump(tagJson(tag, config_.tags.at(static_cast<std::size_t>(tag)), value,
                                     metrics_.tagFigures(tag), WallClock::now())));
}

// Serves two independent schedules: the history's own, and a cycle event at most once a second
// while streams are open. A cycle for which neither is due returns before the snapshot is taken.
void HttpSide::cycleEnded()
{
    const WallClock::time_point now = WallClock::now();
    // The one-second spacing uses the steady clock, so setting the system time neither holds
    // events back nor bunches them. With cycles 300 ms apart, events go out at 0, 1200 and 2400
    // ms.
    const auto steady = std::chrono::steady_clock::now();
    const bool eventDue =
        steady - lastCycleEvent_ >= std::chrono::seconds(1) && hub_.hasSubscribers();
    if (!history_.due(now) && !eventDue)
        return;
    const LineSnapshot line = metrics_.snapshot();
    if (history_.due(now)) {
        std::vector<std::optional<double>> values;
        const std::vector<TagValue> tags = cache_.values();
        // Each tag keeps its position: one whose quality is not Good adds an empty entry instead
        // of being skipped, or the later values would slide into the wrong tag's history.
        for (std::size_t i = 0; i < tags.size() && i < config_.tags.size(); ++i)
            values.push_back(tags[i].quality == ValueQuality::Good
                                 ? engineeringView(config_.tags[i], tags[i]).first
                                 : std::nullopt);
        history_.add(now, line.lastCycleSeconds * 1000, values);
    }
    if (!eventDue)
        return;
    // Moves only when an event is sent, so after a second or more without streams the first cycle
    // with one open sends at once.
    lastCycleEvent_ = steady;
    json event = lineJson(line);
    event["t"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    hub_.publish("cycle", dump(event));
}

// The state passed in is not used; the event is built from the metrics, which must therefore have
// taken in the change before this is called.
void HttpSide::lineChanged(const LineState &)
{
    if (hub_.hasSubscribers())
        hub_.publish("line", dump(lineJson(metrics_.snapshot())));
}
