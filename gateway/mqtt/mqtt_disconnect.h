// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MQTT_MQTT_DISCONNECT_H
#define JETTER_GATEWAY_MQTT_MQTT_DISCONNECT_H

// A clean disconnect of a libmosquitto client run by its own loop calls: what was published
// goes out first (a disconnect queued behind unfinished publishes would close the connection
// before they are written), then the disconnect, all within a second.

#include <atomic>

struct mosquitto;

// `published` counts the publishes handed to libmosquitto, `finished` those it has sent at
// QoS 0 or had acknowledged.
void disconnectWhenSent(mosquitto *client, const std::atomic<long> &published,
                        const std::atomic<long> &finished);

#endif
