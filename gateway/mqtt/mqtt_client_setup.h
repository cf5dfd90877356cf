// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MQTT_MQTT_CLIENT_SETUP_H
#define JETTER_GATEWAY_MQTT_MQTT_CLIENT_SETUP_H

// The settings applied to a libmosquitto client before its first connect: MQTT 3.1.1,
// TCP_NODELAY, the last will (offline, retained), the credentials and TLS.

#include "gateway/mqtt/mqtt_settings.h"

#include <string>

struct mosquitto;

// False with the reason when libmosquitto takes a setting not (a certificate file it cannot
// read, say). The reason never holds the password.
bool setUpMqttClient(mosquitto *client, const MqttSettings &settings, const std::string &willTopic,
                     std::string &error);

#endif
