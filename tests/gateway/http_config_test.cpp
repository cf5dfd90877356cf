// SPDX-License-Identifier: MIT
// The [http] table through jetter-gateway --check-config: its defaults printed, and each rule
// refused with its file, line and field; writes never without a token, and on an address off
// this machine never without TLS.

#include <gtest/gtest.h>

#include "gateway/gateway_process.h"
#include "temp_folder.h"

namespace {
// Runs the gateway's configuration check as a separate program and judges it by exit status and by
// the text it prints. Each test appends an [http] table to the same valid link and tag, so a
// refusal comes from the HTTP keys. Token, certificate and key files live in a TempFolder that has
// to outlast the checks reading them. The output is also searched for the token's text, which must
// not be printed.
const char *const kHttpLink = "[link]\nkind = \"builtin\"\n[[tag]]\nname = \"speed\"\ntype = 6\n"
                              "address = 500\nwritable = true\n";

TEST(HttpConfig, TheDefaultsListenOnLoopbackReadOnly)
{
    const HostResult result = checkConfig(std::string(kHttpLink) + "[http]\n");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The newline right after the port matters: a writable configuration prints " writable" at the
    // end of its line, so this match also proves the default is read-only.
    EXPECT_NE(result.out.find("http 127.0.0.1:8080\n"), std::string::npos) << result.out;
}

TEST(HttpConfig, RefusesEachBadSettingWithItsField)
{
    TempFolder folder;
    const std::string token = folder.write("token", "a-token-of-twenty-chars\n");
    // Without the newline this token has 5 characters and the one above 23, on either side of the
    // 16 the length rule names.
    const std::string shortToken = folder.write("short", "short\n");
    const std::string tokenKey = "token_file = \"" + token + "\"\n";
    struct Case {
        std::string keys;
        const char *field;
        const char *words;
    };
    const Case cases[] = {
        {"writable = true\n", "http.writable", "writes need a token_file"},
        {tokenKey, "http.token_file", "set writable = true"},
        {"writable = true\ntoken_file = \"" + shortToken + "\"\n", "http.token_file",
         "16 characters"},
        {"writable = true\ntoken_file = \"" + folder.file("none") + "\"\n", "http.token_file",
         "cannot read"},
        {"listen = \"0.0.0.0\"\nwritable = true\n" + tokenKey, "http.writable", "only over TLS"},
        {"cert_file = \"c.pem\"\n", "http.cert_file", "go together"},
        {"port = 70000\n", "http.port", "outside 0 to 65535"},
        {"max_connections = 0\n", "http.max_connections", "outside 1 to 256"},
        {"max_request_bytes = 10\n", "http.max_request_bytes", "outside 1024"},
        {"request_timeout_ms = \"5\"\n", "http.request_timeout_ms", "milliseconds"},
        {"history_points = 1\n", "http.history_points", "outside 10"},
        {"listen = \"no.such.host.invalid\"\n", "http.listen", ""},
        {"writeable = true\n", "http.writeable", "unknown key"},
        {"cert_file = \"" + folder.file("none.pem") + "\"\nkey_file = \"" +
             folder.file("none.key") + "\"\n",
         "http", "http: TLS with"},
    };
    for (const Case &c : cases) {
        std::string path;
        const HostResult result = checkConfig(std::string(kHttpLink) + "[http]\n" + c.keys, &path);
        EXPECT_EQ(result.exitStatus, 2) << c.keys;
        // The separators on both sides make the field match whole: "http" is not found inside ":
        // http.port: ".
        EXPECT_NE(result.err.find(std::string(": ") + c.field + ": "), std::string::npos)
            << c.keys << result.err;
        EXPECT_NE(result.err.find(c.words), std::string::npos) << c.keys << result.err;
        EXPECT_EQ(result.err.find("a-token-of-twenty-chars"), std::string::npos) << result.err;
    }
}

// Writes on loopback with a token, and on any address with TLS.
TEST(HttpConfig, TakesWritesOnLoopbackOrOverTls)
{
    TempFolder folder;
    const std::string cert = folder.file("cert.pem");
    const std::string key = folder.file("key.pem");
    // -nodes leaves the key without a passphrase and -subj answers the name questions, so nothing
    // waits for input.
    ASSERT_EQ(
        runProgram(JETTER_OPENSSL, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                    "-subj", "/CN=gateway", "-keyout", key, "-out", cert})
            .exitStatus,
        0);
    const std::string tokenKey = "writable = true\ntoken_file = \"" +
                                 folder.write("token", "a-token-of-twenty-chars\n") + "\"\n";
    // Default address, IPv6 loopback, then all interfaces, where the certificate pair is what
    // makes writes acceptable.
    for (const std::string &keys : {tokenKey, "listen = \"::1\"\n" + tokenKey,
                                    "listen = \"0.0.0.0\"\ncert_file = \"" + cert +
                                        "\"\nkey_file = \"" + key + "\"\n" + tokenKey}) {
        const HostResult result = checkConfig(std::string(kHttpLink) + "[http]\n" + keys);
        EXPECT_EQ(result.exitStatus, 0) << keys << result.err;
        EXPECT_NE(result.out.find(" writable\n"), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("a-token-of-twenty-chars"), std::string::npos);
    }
}
} // namespace
