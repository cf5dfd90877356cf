// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_REPORT_LINE_STATE_JSON_H
#define JETTER_HOSTCORE_REPORT_LINE_STATE_JSON_H

// The line's state in JSON, as jetter-host's line events and the gateway's PREFIX/stats
// carry it:
//
//     {"link":{"state":"up","since":"2026-12-30T10:49:00.123Z","reason":"open"},
//      "stations":{"1":{"state":"silent","since":"...","reason":"no reply within 250 ms"}}}
//
// and in words only, as jetter-host's cycle events carry it: {"link":"up","stations":{"1":"up"}}.

#include <nlohmann/json.hpp>

#include "hostcore/exchange/line_state.h"

nlohmann::json lineStateJson(const LineState &line);
nlohmann::json lineWordsJson(const LineState &line);

#endif
