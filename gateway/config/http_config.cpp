// SPDX-License-Identifier: MIT
#include "gateway/config/http_table.h"

#include <arpa/inet.h>

#include <fstream>
#include <set>
#include <sstream>

#include "gateway/config/config_reader.h"
#include "gateway/modbus/listen_addresses.h"

namespace {
// The token: the file's first line, without the white space around it.
bool readToken(const std::string &file, std::string &token, std::string &error)
{
    // A file that can't be opened gets its own message; one that opens but is empty falls through
    // to the length check below.
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file;
        return false;
    }
    // An empty file leaves `token` empty, which the length check turns into an error.
    std::getline(in, token);
    // `\r` counts as white space so that a file with CRLF line ends gives the same token as one
    // with LF.
    const auto first = token.find_first_not_of(" \t\r");
    const auto last = token.find_last_not_of(" \t\r");
    // A line of white space alone has no first character to start from and gives an empty token.
    // For "  abc " first is 2 and last is 4, so substr(2, 3) keeps "abc".
    token = first == std::string::npos ? std::string() : token.substr(first, last - first + 1);
    // The length is measured after the trimming, so padding doesn't help a short token; on failure
    // the short one is cleared rather than handed back.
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
    // The one host name accepted, compared as text. Other names are not resolved here and end up
    // false, since neither inet_pton call parses them.
    if (listen == "localhost")
        return true;
    std::string bare = listen;
    // inet_pton takes no brackets, so "[::1]" is tried as "::1".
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
    // Without the table nothing in `http` is touched and no error is added.
    const toml::node *node = root.get("http");
    if (node == nullptr)
        return;
    if (!node->is_table()) {
        errors.push_back(
            {path, static_cast<int>(node->source().begin.line), "http", "expected a table"});
        return;
    }
    // Set before the keys are checked, so it stays true when errors follow; `errors` tells whether
    // the settings can be used. From here on nothing returns early, so one load can report several
    // errors.
    http.enabled = true;
    const toml::table &table = *node->as_table();
    ConfigReader reader(path, errors);
    const std::string prefix = "http.";
    // An error of a key, at its line, or at the table's when the key is absent.
    const auto fail = [&](const char *key, const std::string &message) {
        const toml::node *at = table.get(key);
        reader.fail(at != nullptr ? at : &table, prefix + key, message);
    };
    // Each key read below is in this list too; a new key belongs in both places.
    reader.onlyKeys(table,
                    {"listen", "port", "max_connections", "max_streams", "max_request_bytes",
                     "request_timeout_ms", "idle_timeout_ms", "write_timeout_ms", "history_s",
                     "history_points", "cert_file", "key_file", "writable", "token_file"},
                    prefix);
    reader.text(table, "listen", prefix, http.listen);
    reader.integer(table, "port", prefix, 0, 65535, http.port);
    reader.integer(table, "max_connections", prefix, 1, 256, http.maxConnections);
    // Unlike max_connections, this may be 0.
    reader.integer(table, "max_streams", prefix, 0, 256, http.maxStreams);
    reader.integer(table, "max_request_bytes", prefix, 1024, 16 * 1024 * 1024,
                   http.maxRequestBytes);
    reader.milliseconds(table, "request_timeout_ms", prefix, 1, http.requestTimeoutMs);
    reader.milliseconds(table, "idle_timeout_ms", prefix, 1, http.idleTimeoutMs);
    reader.milliseconds(table, "write_timeout_ms", prefix, 1, http.writeTimeoutMs);
    reader.integer(table, "history_s", prefix, 10, 24 * 3600, http.historySeconds);
    reader.integer(table, "history_points", prefix, 10, 100000, http.historyPoints);
    reader.text(table, "cert_file", prefix, http.certFile);
    reader.text(table, "key_file", prefix, http.keyFile);
    // The two sides differ when exactly one of the files is given; both or neither passes.
    if (http.certFile.empty() != http.keyFile.empty())
        fail("cert_file", "cert_file and key_file go together");
    reader.flag(table, "writable", prefix, http.writable);
    reader.text(table, "token_file", prefix, http.tokenFile);
    if (http.writable && http.tokenFile.empty())
        fail("writable", "writes need a token_file");
    if (!http.writable && !http.tokenFile.empty())
        fail("token_file", "a token serves writes only: set writable = true");
    // The token file is opened only when writes are on, so `http.token` is otherwise left as it
    // was.
    if (http.writable && !http.tokenFile.empty()) {
        std::string error;
        if (!readToken(http.tokenFile, http.token, error))
            fail("token_file", error);
    }
    // tls() looks at cert_file alone; a certificate without its key has already been reported
    // above.
    if (http.writable && !http.tls() && !isLoopbackListen(http.listen))
        fail("writable",
             "writes on an address off this machine only over TLS (cert_file, key_file): "
             "the token would cross the network in the clear");
    // The resolved addresses are not kept: the call serves to report a bad listen address at its
    // line while the configuration is being read.
    std::string error;
    if (resolveListen(http.listen, http.port, error).empty())
        fail("listen", error);
}
