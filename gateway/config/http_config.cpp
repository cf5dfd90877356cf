// SPDX-License-Identifier: MIT
#include "gateway/config/http_table.h"

#include <arpa/inet.h>

#include <fstream>
#include <set>
#include <sstream>

#include "gateway/modbus/listen_addresses.h"

namespace {
constexpr double kLongestHttpMs = 3600.0 * 1000;

class HttpReader {
public:
    HttpReader(const std::string &path, const toml::table &table, std::vector<ConfigError> &errors)
        : path_(path), table_(table), errors_(errors)
    {
    }

    void fail(const char *key, const std::string &message)
    {
        const toml::node *node = table_.get(key);
        const toml::source_region &where = node != nullptr ? node->source() : table_.source();
        errors_.push_back({path_, static_cast<int>(where.begin.line),
                           std::string("http.") + (key[0] != '\0' ? key : ""), message});
    }

    void text(const char *key, std::string &out)
    {
        if (const toml::node *node = table_.get(key)) {
            if (const auto got = node->value_exact<std::string>())
                out = *got;
            else
                fail(key, "expected a string");
        }
    }

    void flag(const char *key, bool &out)
    {
        if (const toml::node *node = table_.get(key)) {
            if (const auto got = node->value_exact<bool>())
                out = *got;
            else
                fail(key, "expected true or false");
        }
    }

    template <typename T>
    void integer(const char *key, std::int64_t lowest, std::int64_t highest, T &out)
    {
        const toml::node *node = table_.get(key);
        if (node == nullptr)
            return;
        const auto got = node->value_exact<std::int64_t>();
        if (!got)
            fail(key, "expected an integer");
        else if (*got < lowest || *got > highest)
            fail(key, std::to_string(*got) + " is outside " + std::to_string(lowest) + " to " +
                          std::to_string(highest));
        else
            out = static_cast<T>(*got);
    }

    void milliseconds(const char *key, double lowest, double &out)
    {
        const toml::node *node = table_.get(key);
        if (node == nullptr)
            return;
        std::optional<double> got;
        if (const auto whole = node->value_exact<std::int64_t>())
            got = static_cast<double>(*whole);
        else if (const auto real = node->value_exact<double>())
            got = *real;
        if (!got)
            fail(key, "expected a number of milliseconds");
        else if (!(*got >= lowest && *got <= kLongestHttpMs))
            fail(key, "outside " + std::to_string(static_cast<int>(lowest)) + " to " +
                          std::to_string(static_cast<int>(kLongestHttpMs)) + " ms");
        else
            out = *got;
    }

    void onlyKeys(const std::set<std::string> &known)
    {
        for (const auto &[key, node] : table_) {
            const std::string name(key.str());
            if (known.count(name) == 0)
                errors_.push_back({path_, static_cast<int>(node.source().begin.line),
                                   "http." + name, "unknown key"});
        }
    }

private:
    const std::string &path_;
    const toml::table &table_;
    std::vector<ConfigError> &errors_;
};

// The token: the file's first line, without the white space around it.
bool readToken(const std::string &file, std::string &token, std::string &error)
{
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    std::getline(in, token);
    const auto first = token.find_first_not_of(" \t\r");
    const auto last = token.find_last_not_of(" \t\r");
    token = first == std::string::npos ? std::string() : token.substr(first, last - first + 1);
    if (token.size() < 16) {
        error = file + " holds no token of 16 characters or more on its first line";
        token.clear();
        return false;
    }
    return true;
}
} // namespace

bool isLoopbackListen(const std::string &listen)
{
    if (listen == "localhost")
        return true;
    std::string bare = listen;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
        bare = bare.substr(1, bare.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, bare.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

void readHttpTable(const toml::table &root, const std::string &path, HttpSettings &http,
                   std::vector<ConfigError> &errors)
{
    const toml::node *node = root.get("http");
    if (node == nullptr)
        return;
    if (!node->is_table()) {
        errors.push_back(
            {path, static_cast<int>(node->source().begin.line), "http", "expected a table"});
        return;
    }
    http.enabled = true;
    HttpReader reader(path, *node->as_table(), errors);
    reader.onlyKeys({"listen", "port", "max_connections", "max_streams", "max_request_bytes",
                     "request_timeout_ms", "idle_timeout_ms", "write_timeout_ms", "history_s",
                     "history_points", "cert_file", "key_file", "writable", "token_file"});
    reader.text("listen", http.listen);
    reader.integer("port", 0, 65535, http.port);
    reader.integer("max_connections", 1, 256, http.maxConnections);
    reader.integer("max_streams", 0, 256, http.maxStreams);
    reader.integer("max_request_bytes", 1024, 16 * 1024 * 1024, http.maxRequestBytes);
    reader.milliseconds("request_timeout_ms", 1, http.requestTimeoutMs);
    reader.milliseconds("idle_timeout_ms", 1, http.idleTimeoutMs);
    reader.milliseconds("write_timeout_ms", 1, http.writeTimeoutMs);
    reader.integer("history_s", 10, 24 * 3600, http.historySeconds);
    reader.integer("history_points", 10, 100000, http.historyPoints);
    reader.text("cert_file", http.certFile);
    reader.text("key_file", http.keyFile);
    if (http.certFile.empty() != http.keyFile.empty())
        reader.fail("cert_file", "cert_file and key_file go together");
    reader.flag("writable", http.writable);
    reader.text("token_file", http.tokenFile);
    if (http.writable && http.tokenFile.empty())
        reader.fail("writable", "writes need a token_file");
    if (!http.writable && !http.tokenFile.empty())
        reader.fail("token_file", "a token serves writes only: set writable = true");
    if (http.writable && !http.tokenFile.empty()) {
        std::string error;
        if (!readToken(http.tokenFile, http.token, error))
            reader.fail("token_file", error);
    }
    if (http.writable && !http.tls() && !isLoopbackListen(http.listen))
        reader.fail("writable",
                    "writes on an address off this machine only over TLS (cert_file, key_file): "
                    "the token would cross the network in the clear");
    std::string error;
    if (resolveListen(http.listen, http.port, error).empty())
        reader.fail("listen", error);
}
