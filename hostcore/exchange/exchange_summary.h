// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_EXCHANGE_SUMMARY_H
#define JETTER_HOSTCORE_EXCHANGE_EXCHANGE_SUMMARY_H

// What a run did, counted by the exchange loop and shown when it ends.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "hostcore/exchange/variable_figures.h"
#include "hostcore/tags/tag_value.h"
#include "hostcore/tags/value_format.h"

// A tag's figures and its value at the end of the run.
struct TagSummary {
    QString name;
    VariableFigures figures;
    TagValue value;
    std::int32_t dataType = 0;
    std::optional<ValueFormat> format; // the tag's own
};

struct ExchangeSummary {
    std::uint64_t framesSent = 0;
    std::uint64_t exchanges = 0; // DataCom calls: one a frame sent, or a frame that could not be
    std::uint64_t goodReplies = 0;
    std::uint64_t retries = 0;
    std::map<int, std::uint64_t> givenUp; // by result code
    std::uint64_t writesNotDone = 0;      // write list entries given up or purged
    std::uint64_t staleBytesDropped = 0;
    std::uint64_t linkLosses = 0;
    int cycles = 0;
    double seconds = 0;
    bool interrupted = false;                            // ended by SIGINT or SIGTERM
    std::vector<std::pair<QString, std::uint64_t>> peer; // the far side's counters, if known
    std::vector<std::pair<QString, std::uint64_t>> soak; // jetter-soak's check figures
    QStringList soakMismatches;                          // the first mismatches in words
    std::vector<TagSummary> tags;                        // in the order of the tag list
    VariableFigures writes;                              // all writes together
    VariableFigures onceReads;                           // all once-reads together

    std::uint64_t givenUpTotal() const;
    double exchangesPerSecond() const;
};

#endif
