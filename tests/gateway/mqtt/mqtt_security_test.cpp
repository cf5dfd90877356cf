// SPDX-License-Identifier: MIT
// Brokers that check who connects: a password file (mosquitto_passwd) and TLS with
// certificates the test makes (openssl). A refused bridge keeps running, stays offline, and
// its log never shows the password.

#include "bridge_test_support.h"
#include "common/child_process.h"
#include "mosquitto_broker.h"
#include "mqtt_test_client.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Runs bridges against brokers that ask for a login or for client certificates, and checks which
// ones get in. Both tests walk a table, and each row gets its own log, settings and bridge.
// Acceptance shows in connected() and in what an observer client receives, refusal in the bridge's
// log. The login rows share one broker and one observer, while the TLS rows start a broker each
// because its certificate changes. The password file and certificates are made by outside programs
// through run(), in folders declared ahead of the brokers and so destroyed after them.
const std::string kSecurityPrefix = "secure";
const std::string kPassword = "s3cret-Pw";
const std::string kWrongPassword = "wr0ng-Pw";

// An empty status from wait() compares unequal to 0, so it counts as a failure just like a nonzero
// exit code. The EXPECT records the program's error output, and the returned bool lets callers
// stop at the first step that failed.
bool run(const std::string &program, const std::vector<std::string> &arguments)
{
    ChildProcess child(program, arguments);
    const std::optional<int> status = child.wait(10s);
    EXPECT_EQ(status, 0) << program << ": " << child.errors();
    return status == 0;
}

struct Login {
    const char *what;
    std::string username, password;
    bool accepted;
};

TEST(MqttSecurity, BrokerTakesTheRightPasswordOnly)
{
    TempFolder folder;
    const std::string passwordFile = folder.file("passwords");
    // -c creates the file and -b takes the password from the command line, so the program does not
    // prompt for it.
    ASSERT_TRUE(run(JETTER_MOSQUITTO_PASSWD, {"-c", "-b", passwordFile, "gateway", kPassword}));
    BrokerOptions options;
    options.passwordFile = passwordFile;
    MosquittoBroker broker(options);
    ASSERT_TRUE(broker.running()) << broker.log();
    TestClientOptions observerLogin;
    observerLogin.username = "gateway";
    observerLogin.password = kPassword;
    // This broker asks every client for a login, so the observer needs one too. It subscribes
    // before the first bridge starts, so a status message from any row ends up in its list.
    MqttTestClient observer(broker.port(), observerLogin);
    ASSERT_TRUE(observer.connected() && observer.subscribe(kSecurityPrefix + "/status"));

    // The accepted login has to stay last: the check after the loop looks at the oldest status
    // message, which must come from this row.
    const std::vector<Login> logins = {
        {"wrong password", "gateway", kWrongPassword, false},
        {"unknown user", "someone", kPassword, false},
        {"no credentials", "", "", false},
        {"right password", "gateway", kPassword, true},
    };
    for (const Login &login : logins) {
        SCOPED_TRACE(login.what);
        BridgeLog log;
        MqttSettings settings = testSettings(broker.port(), kSecurityPrefix, log);
        settings.username = login.username;
        settings.password = login.password;
        MqttBridge bridge(settings, {{"a", true}}, nullptr);
        std::string error;
        ASSERT_TRUE(bridge.start(error)) << error;
        if (login.accepted) {
            EXPECT_TRUE(eventually([&] { return bridge.connected(); })) << log.text();
            EXPECT_TRUE(observer.waitFor(kSecurityPrefix + "/status", "online"));
        } else {
            // connected() is also false before the first attempt, so the refusal is awaited in the
            // log before it is tested.
            EXPECT_TRUE(eventually([&] { return log.contains("refused the connection"); }))
                << log.text();
            EXPECT_FALSE(bridge.connected());
        }
        // Stopped before the log is searched, so that lines written while stopping are covered as
        // well.
        bridge.stop();
        EXPECT_EQ(log.text().find(kPassword), std::string::npos) << log.text();
        EXPECT_EQ(log.text().find(kWrongPassword), std::string::npos) << log.text();
    }
    // The refused bridges published nothing, not even a last will.
    const auto first = observer.take(kSecurityPrefix + "/status", 0ms);
    // waitFor() in the accepted row saw "online" without using it up, so take() finds it with no
    // wait. A will from a refused row would be older and would come out here as "offline".
    ASSERT_TRUE(first);
    EXPECT_EQ(first->payload, "online");
}

// A CA, a broker certificate for 127.0.0.1, one for another name, a client certificate, and
// a second CA that signed none of them.
class TlsFiles {
public:
    // "ca" has to be made before the three signed certificates, since makeSigned() reads ca.crt
    // and ca.key. The && chain stops at the first step that fails and leaves ok_ false.
    TlsFiles()
    {
        ok_ =
            makeCa("ca") && makeCa("other-ca") &&
            makeSigned("server", "127.0.0.1", "subjectAltName=IP:127.0.0.1") &&
            makeSigned("elsewhere", "elsewhere.example", "subjectAltName=DNS:elsewhere.example") &&
            makeSigned("client", "gateway", "extendedKeyUsage=clientAuth");
    }
    bool ok() const { return ok_; }
    std::string file(const std::string &name) const { return folder_.file(name); }

private:
    // The openssl req arguments for a new P-256 key in NAME.key, shared by makeCa() and
    // makeSigned(). -nodes leaves the key unencrypted, so loading it needs no passphrase.
    std::vector<std::string> newKey(const std::string &name) const
    {
        return {"-newkey", "ec",      "-pkeyopt",         "ec_paramgen_curve:prime256v1",
                "-nodes",  "-keyout", file(name + ".key")};
    }
    // -x509 makes req write a self-signed certificate in place of a signing request: "other-ca"
    // gives other-ca.crt and other-ca.key.
    bool makeCa(const std::string &name) const
    {
        std::vector<std::string> arguments = {"req",   "-x509",
                                              "-days", "1",
                                              "-subj", "/CN=jetter test " + name,
                                              "-out",  file(name + ".crt")};
        const std::vector<std::string> key = newKey(name);
        arguments.insert(arguments.end(), key.begin(), key.end());
        return run(JETTER_OPENSSL, arguments);
    }
    // Works in two steps: req makes the key and NAME.csr, then x509 signs the request with the CA
    // called ca. The extension is handed over in a file at the signing step, where -extfile reads
    // it. -CAcreateserial makes the CA's serial number file if there is none yet.
    bool makeSigned(const std::string &name, const std::string &commonName,
                    const std::string &extension) const
    {
        std::vector<std::string> request = {"req", "-subj", "/CN=" + commonName, "-out",
                                            file(name + ".csr")};
        const std::vector<std::string> key = newKey(name);
        request.insert(request.end(), key.begin(), key.end());
        const std::string extensions = folder_.write(name + ".ext", extension + "\n");
        return run(JETTER_OPENSSL, request) &&
               run(JETTER_OPENSSL, {"x509", "-req", "-days", "1", "-in", file(name + ".csr"), "-CA",
                                    file("ca.crt"), "-CAkey", file("ca.key"), "-CAcreateserial",
                                    "-extfile", extensions, "-out", file(name + ".crt")});
    }

    TempFolder folder_;
    bool ok_ = false;
};

// The two certificate fields hold base names, and the test adds the endings: "elsewhere" becomes
// elsewhere.crt and elsewhere.key for the broker.
struct TlsCase {
    const char *what;
    std::string serverCertificate; // server or elsewhere
    std::string bridgeCa;          // ca or other-ca
    bool clientCertificate;
    bool accepted;
    std::string logged; // what libmosquitto says of the refusal
};

TEST(MqttSecurity, TlsConnectsOnlyWithTheRightCertificates)
{
    TlsFiles files;
    ASSERT_TRUE(files.ok());
    const std::vector<TlsCase> cases = {
        {"broker signed by another CA", "server", "other-ca", true, false,
         "certificate verify failed"},
        {"broker certificate for another name", "elsewhere", "ca", true, false,
         "host name verification failed"},
        // The broker's alert may come before or after libmosquitto's next read: no text.
        {"no client certificate", "server", "ca", false, false, ""},
        {"all certificates right", "server", "ca", true, true, ""},
    };
    for (const TlsCase &c : cases) {
        SCOPED_TRACE(c.what);
        BrokerOptions options;
        // The CA the broker checks clients against, the same in each row. The bridge's own caFile,
        // set further down, is what it checks the broker against.
        options.caFile = files.file("ca.crt");
        options.certFile = files.file(c.serverCertificate + ".crt");
        options.keyFile = files.file(c.serverCertificate + ".key");
        options.requireCertificate = true;
        MosquittoBroker broker(options);
        ASSERT_TRUE(broker.running()) << broker.log();
        BridgeLog log;
        MqttSettings settings = testSettings(broker.port(), kSecurityPrefix, log);
        settings.tls = true;
        settings.caFile = files.file(c.bridgeCa + ".crt");
        if (c.clientCertificate) {
            settings.certFile = files.file("client.crt");
            settings.keyFile = files.file("client.key");
        }
        MqttBridge bridge(settings, {{"a", false}}, nullptr);
        // Given before start(), so the 42 the observer reads at the end was kept until the TLS
        // connection stood.
        bridge.publishTag("a", {{"value", 42}});
        std::string error;
        ASSERT_TRUE(bridge.start(error)) << error;
        if (!c.accepted) {
            EXPECT_TRUE(eventually([&] { return log.contains("cannot connect to"); }))
                << log.text();
            EXPECT_FALSE(bridge.connected());
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
            continue;
        }
        // Either side can end a TLS handshake, so a failure here shows both logs.
        ASSERT_TRUE(eventually([&] { return bridge.connected(); })) << log.text() << broker.log();
        // The broker demands a certificate from the observer as well. It subscribes after the
        // bridge has connected and can still get both messages, because the broker retains them.
        TestClientOptions tls;
        tls.caFile = files.file("ca.crt");
        tls.certFile = files.file("client.crt");
        tls.keyFile = files.file("client.key");
        MqttTestClient observer(broker.port(), tls);
        ASSERT_TRUE(observer.connected() && observer.subscribe(kSecurityPrefix + "/#"));
        EXPECT_TRUE(observer.waitFor(kSecurityPrefix + "/status", "online"));
        EXPECT_TRUE(observer.waitFor(kSecurityPrefix + "/a", R"({"value":42})"));
    }
}

} // namespace
