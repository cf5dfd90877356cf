// SPDX-License-Identifier: MIT
// The probes of bench/gateway:
//
//   gateway_probe modbus PORT_A PORT_B ROUNDS N
//       reads 10 holding registers from address 0 over loopback, N times from each server in
//       turn, ROUNDS rounds; prints the median microseconds of a read of each and the ratio
//       B/A of the medians
//   gateway_probe mqtt PORT TOPIC SECONDS INTERVAL_MS
//       subscribes to TOPIC for SECONDS and, for each payload whose value changed, takes its
//       arrival less the payload's time (the read that saw the change, wall clock, to the
//       millisecond). A change waits at most one poll cycle (INTERVAL_MS) for its read, so
//       a change reaches the subscriber within a cycle plus this; prints its p50, p99 and
//       max against the 5 ms that the bound leaves it

#include <mosquitto.h>
#include <modbus.h>

#include <ctime>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return 0;
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
    return values[at];
}

int modbusProbe(int portA, int portB, int rounds, int reads)
{
    modbus_t *contexts[2] = {modbus_new_tcp("127.0.0.1", portA), modbus_new_tcp("127.0.0.1", portB)};
    for (modbus_t *context : contexts) {
        if (context == nullptr || modbus_connect(context) != 0) {
            std::fprintf(stderr, "gateway_probe: cannot connect: %s\n", modbus_strerror(errno));
            return 2;
        }
    }
    std::vector<double> micros[2];
    std::uint16_t registers[10];
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < reads; ++i) {
                const auto start = std::chrono::steady_clock::now();
                if (modbus_read_registers(contexts[side], 0, 10, registers) != 10) {
                    std::fprintf(stderr, "gateway_probe: read failed: %s\n", modbus_strerror(errno));
                    return 1;
                }
                micros[side].push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                        .count());
            }
        }
    }
    const double a = medianOf(micros[0]), b = medianOf(micros[1]);
    std::printf("modbus read of 10 holding registers, median us: plain server %.1f, gateway %.1f, "
                "ratio %.2f (%d rounds of %d reads each)\n",
                a, b, b / a, rounds, reads);
    for (modbus_t *context : contexts) {
        modbus_close(context);
        modbus_free(context);
    }
    return 0;
}

struct Changes {
    std::mutex mutex;
    std::string last;
    std::vector<double> latenciesMs; // arrival less the time of the read
};

// "2026-12-30T10:49:00.123Z" in milliseconds since the epoch; -1 when it is not that form.
double epochMs(const std::string &text)
{
    std::tm parts{};
    int millis = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &millis) != 7)
        return -1;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return static_cast<double>(timegm(&parts)) * 1000 + millis;
}

void onMessage(mosquitto *, void *data, const mosquitto_message *message)
{
    const double now = std::chrono::duration<double, std::milli>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    auto &changes = *static_cast<Changes *>(data);
    const std::string payload(static_cast<const char *>(message->payload),
                              static_cast<std::size_t>(message->payloadlen));
    // {"quality":"good","time":"...","value":N}: the value alone tells a change.
    const std::size_t at = payload.find("\"value\":");
    if (at == std::string::npos || payload.find("\"good\"") == std::string::npos)
        return;
    const std::string value = payload.substr(at + 8, payload.find_first_of(",}", at) - at - 8);
    const std::size_t time = payload.find("\"time\":\"");
    const double readAt = time == std::string::npos ? -1 : epochMs(payload.substr(time + 8));
    const std::lock_guard<std::mutex> lock(changes.mutex);
    if (!changes.last.empty() && value != changes.last && readAt > 0)
        changes.latenciesMs.push_back(now - readAt);
    changes.last = value;
}

int mqttProbe(int port, const char *topic, int seconds, double intervalMs)
{
    mosquitto_lib_init();
    Changes changes;
    mosquitto *client = mosquitto_new(nullptr, true, &changes);
    mosquitto_message_callback_set(client, onMessage);
    if (mosquitto_connect(client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS ||
        mosquitto_subscribe(client, nullptr, topic, 1) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "gateway_probe: cannot subscribe\n");
        return 2;
    }
    mosquitto_loop_start(client);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    mosquitto_loop_stop(client, true);
    mosquitto_destroy(client);
    mosquitto_lib_cleanup();
    const std::vector<double> &latencies = changes.latenciesMs;
    std::printf("mqtt, a change's read to its arrival at a subscriber, ms: %zu changes, p50 %.1f, "
                "p99 %.1f, max %.1f (to the millisecond of the payload's time); with the wait "
                "for the read, at most one cycle (%.0f ms): p99 within %.1f ms of the change\n",
                latencies.size(), percentile(latencies, 0.5), percentile(latencies, 0.99),
                latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end()),
                intervalMs, intervalMs + percentile(latencies, 0.99));
    return latencies.empty() ? 1 : 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 6 && std::strcmp(argv[1], "modbus") == 0)
        return modbusProbe(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                           std::atoi(argv[5]));
    if (argc == 6 && std::strcmp(argv[1], "mqtt") == 0)
        return mqttProbe(std::atoi(argv[2]), argv[3], std::atoi(argv[4]), std::atof(argv[5]));
    std::fprintf(stderr, "usage: gateway_probe modbus PORT_A PORT_B ROUNDS N\n"
                         "       gateway_probe mqtt PORT TOPIC SECONDS INTERVAL_MS\n");
    return 2;
}
