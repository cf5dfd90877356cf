// SPDX-License-Identifier: MIT
#include "gateway/mqtt/mqtt_client_setup.h"

#include <mosquitto.h>

namespace {

constexpr char kOffline[] = "offline";
constexpr int kWillQos = 1;
// Debian's folder of the system's certificate authorities, hashed for OpenSSL.
constexpr char kSystemCaFolder[] = "/etc/ssl/certs";

const char *orNull(const std::string &text)
{
    return text.empty() ? nullptr : text.c_str();
}

bool failed(int rc, const std::string &what, std::string &error)
{
    if (rc == MOSQ_ERR_SUCCESS) {
        return false;
    }
    error = what + ": " + mosquitto_strerror(rc);
    return true;
}

bool setUpTls(mosquitto *client, const MqttSettings &settings, std::string &error)
{
    const char *caFolder = settings.caFile.empty() ? kSystemCaFolder : nullptr;
    // libmosquitto opens the files here: a path it cannot read fails now, not at connect.
    if (failed(mosquitto_tls_set(client, orNull(settings.caFile), caFolder,
                                 orNull(settings.certFile), orNull(settings.keyFile), nullptr),
               "TLS files (CA '" + settings.caFile + "', certificate '" + settings.certFile +
                   "', key '" + settings.keyFile + "') not usable",
               error)) {
        return false;
    }
    // The broker's certificate must be signed by the CA and name the host.
    return !failed(mosquitto_tls_insecure_set(client, false), "TLS host check", error);
}

} // namespace

bool setUpMqttClient(mosquitto *client, const MqttSettings &settings, const std::string &willTopic,
                     std::string &error)
{
    // Without TCP_NODELAY a publish right after another small packet waits for the peer's
    // delayed acknowledgement: some 40 ms on each change.
    if (failed(mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5),
               "MQTT version", error) ||
        failed(mosquitto_int_option(client, MOSQ_OPT_TCP_NODELAY, 1), "TCP_NODELAY", error) ||
        failed(mosquitto_will_set(client, willTopic.c_str(), sizeof kOffline - 1, kOffline,
                                  kWillQos, true),
               "last will on '" + willTopic + "'", error)) {
        return false;
    }
    if ((!settings.username.empty() || !settings.password.empty()) &&
        failed(
            mosquitto_username_pw_set(client, orNull(settings.username), orNull(settings.password)),
            "user name and password", error)) {
        return false;
    }
    return !settings.tls || setUpTls(client, settings, error);
}
