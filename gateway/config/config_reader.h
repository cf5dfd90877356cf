// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_CONFIG_CONFIG_READER_H
#define JETTER_GATEWAY_CONFIG_CONFIG_READER_H

// The typed reads of the configuration file's keys: each wrong type, value out of range or
// unknown key becomes an error naming the file, the line and the field, and the setting is
// left as it was. Every table of the file is read through it.

#include <QString>

#include <toml++/toml.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "gateway/config/gateway_config.h"

// The longest time in milliseconds any setting may take: an hour; longer is a typing error.
inline constexpr double kLongestConfigMs = 3600.0 * 1000;

// Collects errors instead of stopping at the first, so one load can report many. The list is held
// by reference and must outlive the reader. An absent key is no error here: the lookups give null
// or nullopt for it as for a wrong value, so a caller that requires a key tests for it itself.
class ConfigReader {
public:
    ConfigReader(std::string path, std::vector<ConfigError> &errors)
        : path_(std::move(path)), errors_(errors)
    {
    }

    void fail(const toml::node *node, const std::string &field, const std::string &message)
    {
        // Without a node the line is 0, which ConfigError::text() leaves out.
        const int line = node != nullptr ? static_cast<int>(node->source().begin.line) : 0;
        errors_.push_back({path_, line, field, message});
    }

    // "ORIGIN: FIELD: MESSAGE" from the host's tag rules, ORIGIN being "FILE:LINE".
    void failFromHost(const QString &text, const std::string &fallbackFile, int fallbackLine)
    {
        const std::string all = text.toStdString();
        std::string file = fallbackFile;
        int line = fallbackLine;
        std::string rest = all;
        const std::size_t colon = all.find(": ");
        if (colon != std::string::npos) {
            const std::string origin = all.substr(0, colon);
            // The last colon is taken, so a path that has a colon itself still splits before the
            // line number. At least one digit, and nothing but digits, must follow.
            const std::size_t lineColon = origin.rfind(':');
            if (lineColon != std::string::npos &&
                origin.find_first_not_of("0123456789", lineColon + 1) == std::string::npos &&
                lineColon + 1 < origin.size()) {
                file = origin.substr(0, lineColon);
                line = std::stoi(origin.substr(lineColon + 1));
                rest = all.substr(colon + 2);
            }
        }
        const std::size_t fieldEnd = rest.find(": ");
        if (fieldEnd == std::string::npos)
            errors_.push_back({file, line, "", rest});
        else
            errors_.push_back({file, line, rest.substr(0, fieldEnd), rest.substr(fieldEnd + 2)});
    }

    const toml::table *table(const toml::table &parent, const char *key, const std::string &field)
    {
        // Null stands for an absent key and for one that is no table; the second has been reported
        // by then, so callers can simply return.
        const toml::node *node = parent.get(key);
        if (node == nullptr)
            return nullptr;
        if (!node->is_table()) {
            fail(node, field, "expected a table");
            return nullptr;
        }
        return node->as_table();
    }

    template <typename T>
    std::optional<T> value(const toml::table &parent, const char *key, const std::string &field)
    {
        const toml::node *node = parent.get(key);
        if (node == nullptr)
            return std::nullopt;
        // value_exact converts nothing: 1.0 is no integer and "1" no number, so a value of a
        // neighbouring type is reported rather than bent to fit.
        if (const std::optional<T> got = node->value_exact<T>())
            return got;
        fail(node, field, expectation<T>());
        return std::nullopt;
    }

    void text(const toml::table &parent, const char *key, const std::string &prefix,
              std::string &out)
    {
        if (const auto got = value<std::string>(parent, key, prefix + key))
            out = *got;
    }

    void flag(const toml::table &parent, const char *key, const std::string &prefix, bool &out)
    {
        if (const auto got = value<bool>(parent, key, prefix + key))
            out = *got;
    }

    template <typename T>
    void integer(const toml::table &parent, const char *key, const std::string &prefix,
                 std::int64_t lowest, std::int64_t highest, T &out)
    {
        // The prefix ends in its own dot, so "modbus." and "port" name the field modbus.port.
        const std::string field = prefix + key;
        const auto got = value<std::int64_t>(parent, key, field);
        if (!got)
            return;
        // Compared as 64 bits before the cast, so 70000 for a port is refused rather than cut to a
        // narrower type. The limits passed in must themselves fit T.
        if (*got < lowest || *got > highest) {
            fail(parent.get(key), field,
                 std::to_string(*got) + " is outside " + std::to_string(lowest) + " to " +
                     std::to_string(highest));
            return;
        }
        out = static_cast<T>(*got);
    }

    void milliseconds(const toml::table &parent, const char *key, const std::string &prefix,
                      double lowest, double &out)
    {
        const std::string field = prefix + key;
        const toml::node *node = parent.get(key);
        if (node == nullptr)
            return;
        std::optional<double> got;
        if (const auto whole = node->value_exact<std::int64_t>())
            got = static_cast<double>(*whole);
        else if (const auto real = node->value_exact<double>())
            got = *real;
        if (!got) {
            fail(node, field, "expected a number of milliseconds");
            return;
        }
        // Written as a negated range so that nan, which TOML allows and which fails both
        // comparisons, is refused too; inf fails the upper limit.
        if (!(*got >= lowest && *got <= kLongestConfigMs)) {
            fail(node, field,
                 "outside " + std::to_string(static_cast<int>(lowest)) + " to " +
                     std::to_string(static_cast<int>(kLongestConfigMs)) + " ms");
            return;
        }
        out = *got;
    }

    // An integer or a real number.
    std::optional<double> number(const toml::table &parent, const char *key,
                                 const std::string &field)
    {
        const toml::node *node = parent.get(key);
        if (node == nullptr)
            return std::nullopt;
        if (const auto whole = node->value_exact<std::int64_t>())
            return static_cast<double>(*whole);
        // Unlike milliseconds(), no range follows, so inf and nan have to be turned away here.
        if (const auto real = node->value_exact<double>(); real && std::isfinite(*real))
            return *real;
        fail(node, field, "expected a finite number");
        return std::nullopt;
    }

    // One of a few words, each standing for a value; out stays as it is when the key is absent.
    template <typename T>
    void choice(const toml::table &parent, const char *key, const std::string &prefix,
                const std::vector<std::pair<std::string, T>> &words, T &out)
    {
        std::string text;
        this->text(parent, key, prefix, text);
        // An absent key needs no message and a value of another type got one from text() above;
        // going on would add a second, misleading one.
        if (parent.get(key) == nullptr || !parent.get(key)->is_string())
            return;
        std::string known;
        for (const auto &[word, meaning] : words) {
            if (word == text) {
                out = meaning;
                return;
            }
            // The words passed over are gathered for the message, such as "none, rtscts"; a match
            // returns before it is used.
            known += (known.empty() ? "" : ", ") + word;
        }
        fail(parent.get(key), prefix + key, "'" + text + "' is not one of " + known);
    }

    // Keys a table may hold; any other is an error, so that a misspelt one is not ignored.
    void onlyKeys(const toml::table &table, const std::set<std::string> &known,
                  const std::string &prefix)
    {
        // Goes on after an unknown key, so each one is reported at its own line.
        for (const auto &[key, node] : table) {
            if (known.count(std::string(key.str())) == 0)
                fail(&node, prefix + std::string(key.str()), "unknown key");
        }
    }

    void failAt(int line, const std::string &field, const std::string &message)
    {
        // For checks made after reading, when the line number was kept but the node is not at
        // hand; 0 means no line.
        errors_.push_back({path_, line, field, message});
    }

    const std::string &path() const { return path_; }

private:
    // The last branch takes whatever is neither string nor bool, so value() with a further type
    // needs a branch of its own here to give a true message.
    template <typename T> static std::string expectation()
    {
        if constexpr (std::is_same_v<T, std::string>)
            return "expected a string";
        else if constexpr (std::is_same_v<T, bool>)
            return "expected true or false";
        else
            return "expected an integer";
    }

    std::string path_;
    std::vector<ConfigError> &errors_;
};

#endif
