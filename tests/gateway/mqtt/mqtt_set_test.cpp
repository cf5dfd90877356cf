// SPDX-License-Identifier: MIT
// PREFIX/NAME/set through the bridge: the writes the caller is asked for, the outcomes on
// PREFIX/NAME/set/result, and what the bridge refuses itself.

#include "bridge_test_support.h"
#include "mosquitto_broker.h"
#include "mqtt_test_client.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Sends payloads to set topics through a real broker and compares the result message and the
// recorded writes with what is expected. A payload goes from the client over the broker to the
// bridge, which either refuses it or calls the write callback. In the fixture that is answer(),
// which notes the write and reports an outcome that travels back to the client. The client
// subscribes to the results in SetUp(), before there is a bridge. Each test creates the bridge
// itself, so it can prepare the broker first or pass another callback.
const std::string kSetPrefix = "gw";

struct WriteSeen {
    std::string tag;
    std::vector<std::int64_t> values;
};

// The caller's side: each write's first value picks its outcome, as the table says.
class SetFixture : public ::testing::Test {
protected:
    // A failed ASSERT here makes googletest skip the test body. TearDown() still runs, and
    // resetting the empty bridge pointer is harmless.
    void SetUp() override
    {
        ASSERT_TRUE(broker.running()) << broker.log();
        ASSERT_TRUE(client.connected() && client.subscribe(kSetPrefix + "/+/set/result"));
    }
    // The bridge goes first because its thread adds to lateAnswers, which must not grow during the
    // loop. The joins are needed since destroying a std::thread that is still joinable ends the
    // process.
    void TearDown() override
    {
        bridge.reset();
        for (std::thread &late : lateAnswers) {
            late.join();
        }
    }
    // Returns once the bridge is connected. "w" takes writes and "ro" does not, which the
    // read-only row of the table relies on.
    void startBridge()
    {
        bridge = std::make_unique<MqttBridge>(
            testSettings(broker.port(), kSetPrefix, log),
            std::vector<MqttTag>{{"w", true}, {"ro", false}},
            [this](const std::string &tag, const std::vector<std::int64_t> &values,
                   WriteDone done) { answer(tag, values, std::move(done)); });
        std::string error;
        ASSERT_TRUE(bridge->start(error)) << error;
        ASSERT_TRUE(eventually([&] { return bridge->connected(); })) << log.text();
    }
    void answer(const std::string &tag, const std::vector<std::int64_t> &values, WriteDone done)
    {
        {
            // The write is noted before done() is called, so whoever has received the result will
            // also find the write in takeWrites(). The lock ends with this block and is not held
            // while done() runs.
            std::lock_guard<std::mutex> lock(mutex);
            writes.push_back({tag, values});
        }
        // front() needs at least one value, so the bridge must refuse an empty array before it
        // calls here. For [0, -1, ...] the first value is 0, which takes the default branch and
        // reports done.
        switch (values.front()) {
        case 1:
            return done(WriteOutcome::Failed, {});
        case 2:
            return done(WriteOutcome::Dropped, {});
        case 3:
            return done(WriteOutcome::Superseded, {});
        case 4:
            return done(WriteOutcome::Timeout, {});
        case 5:
            return done(WriteOutcome::Refused, "value does not fit");
        case 6: // answered later from another thread, as the exchange loop does
            // done is captured by copy because the thread uses it after answer() has returned.
            lateAnswers.emplace_back([done] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                done(WriteOutcome::Done, {});
            });
            return;
        case 7: // a faulty caller answering twice: the second is not published
            done(WriteOutcome::Done, {});
            return done(WriteOutcome::Failed, {});
        default:
            return done(WriteOutcome::Done, {});
        }
    }
    // Leaves the list empty, so each row of the table sees just the writes of its own message.
    std::vector<WriteSeen> takeWrites()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(writes, {});
    }

    // The broker must stay ahead of the client: members are built in this order, and the client's
    // initializer asks the broker for its port.
    MosquittoBroker broker;
    MqttTestClient client{broker.port()};
    BridgeLog log;
    std::mutex mutex;
    // Filled from the bridge's callback and read by the test, so both sides take the mutex.
    std::vector<WriteSeen> writes;
    std::vector<std::thread> lateAnswers; // the bridge's thread alone adds to it
    std::unique_ptr<MqttBridge> bridge;
};

// One message to TAG/set and what must follow from it. A lone number is expected as a list of one
// value, and result is the whole payload.
struct SetCase {
    std::string tag;
    std::string payload;
    std::vector<std::int64_t> written; // empty: the caller is not asked
    std::string result;
};

TEST_F(SetFixture, EachSetMessageGetsItsOutcomeOnTheResultTopic)
{
    // Results are compared as text, so the order of the keys counts: reason stands before result.
    const std::string notInteger =
        R"({"reason":"payload is not an integer or an array of integers","result":"refused"})";
    // The integer limits are tried from both sides: 9223372036854775807 is written, one more is
    // out of range. 1e3 is refused although its value is whole, because it is not written as an
    // integer.
    const std::vector<SetCase> cases = {
        {"w", "0", {0}, R"({"result":"done"})"},
        {"w", "1", {1}, R"({"result":"failed"})"},
        {"w", "2", {2}, R"({"result":"dropped"})"},
        {"w", "3", {3}, R"({"result":"superseded"})"},
        {"w", "4", {4}, R"({"result":"timeout"})"},
        {"w", "5", {5}, R"({"reason":"value does not fit","result":"refused"})"},
        {"w", "6", {6}, R"({"result":"done"})"},
        {"w", "7", {7}, R"({"result":"done"})"},
        // The next result must be this refusal, not the second answer to 7.
        {"w", "[]", {}, R"({"reason":"empty array","result":"refused"})"},
        {"w",
         " [0, -1, 9223372036854775807, -9223372036854775808] ",
         {0, -1, INT64_MAX, INT64_MIN},
         R"({"result":"done"})"},
        {"w", "9223372036854775808", {}, R"({"reason":"value out of range","result":"refused"})"},
        {"w", "1.5", {}, R"({"reason":"value is not an integer","result":"refused"})"},
        {"w", "[1,2.5]", {}, R"({"reason":"value is not an integer","result":"refused"})"},
        {"w", "1e3", {}, R"({"reason":"value is not an integer","result":"refused"})"},
        {"w", R"("3")", {}, notInteger},
        {"w", "true", {}, notInteger},
        {"w", "null", {}, notInteger},
        {"w", R"({"value":1})", {}, notInteger},
        {"w", "[[1]]", {}, notInteger},
        {"w", "", {}, R"({"reason":"payload is not JSON","result":"refused"})"},
        {"w", "[1,", {}, R"({"reason":"payload is not JSON","result":"refused"})"},
        {"w", "12 13", {}, R"({"reason":"payload is not JSON","result":"refused"})"},
        {"ro", "1", {}, R"({"reason":"tag is read-only","result":"refused"})"},
        {"nosuch", "1", {}, R"({"reason":"unknown tag","result":"refused"})"},
        {"status", "1", {}, R"({"reason":"unknown tag","result":"refused"})"},
    };
    startBridge();
    for (const SetCase &c : cases) {
        SCOPED_TRACE(c.tag + " <- '" + c.payload + "'");
        client.publish(kSetPrefix + "/" + c.tag + "/set", c.payload);
        // take() uses the message up. Most rows share the topic of "w", and waitFor() would find
        // the first row's result again.
        const auto result = client.take(kSetPrefix + "/" + c.tag + "/set/result");
        ASSERT_TRUE(result) << log.text();
        EXPECT_EQ(result->payload, c.result);
        EXPECT_FALSE(result->retained);
        const std::vector<WriteSeen> seen = takeWrites();
        if (c.written.empty()) {
            EXPECT_TRUE(seen.empty());
        } else {
            // An array must arrive as one call with all its values, not as one call per value.
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].tag, c.tag);
            EXPECT_EQ(seen[0].values, c.written);
        }
    }
}

// A set message a client left retained would be written again at every connect: only live
// ones are writes.
TEST_F(SetFixture, RetainedSetMessageIsNotWritten)
{
    client.publish(kSetPrefix + "/w/set", "1", true);
    // publish() does not wait for the broker, so a second client confirms that the message has
    // arrived there before the bridge subscribes.
    MqttTestClient seesRetained(broker.port());
    ASSERT_TRUE(seesRetained.connected() && seesRetained.subscribe(kSetPrefix + "/w/set"));
    ASSERT_TRUE(seesRetained.waitFor(kSetPrefix + "/w/set", "1"));
    startBridge();
    // Once this line is logged the retained "1" has been dealt with, so the live "0" below cannot
    // overtake it.
    ASSERT_TRUE(eventually([&] { return log.contains("retained message on gw/w/set ignored"); }))
        << log.text();
    client.publish(kSetPrefix + "/w/set", "0");
    // Had the "1" been written, answer() would have reported failed, and that would be the first
    // result taken here.
    const auto result = client.take(kSetPrefix + "/w/set/result");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->payload, R"({"result":"done"})");
    const std::vector<WriteSeen> seen = takeWrites();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].values, std::vector<std::int64_t>{0});
}

// The exchange loop may answer after the gateway has stopped the bridge.
TEST_F(SetFixture, AnswerAfterTheBridgeIsGoneIsDropped)
{
    WriteDone kept;
    std::mutex keptMutex;
    bridge = std::make_unique<MqttBridge>(
        testSettings(broker.port(), kSetPrefix, log), std::vector<MqttTag>{{"w", true}},
        [&](const std::string &, const std::vector<std::int64_t> &, WriteDone done) {
            std::lock_guard<std::mutex> lock(keptMutex);
            // Keeps the callback without answering, so the write is still open when the bridge is
            // destroyed.
            kept = std::move(done);
        });
    std::string error;
    ASSERT_TRUE(bridge->start(error)) << error;
    ASSERT_TRUE(eventually([&] { return bridge->connected(); })) << log.text();
    client.publish(kSetPrefix + "/w/set", "9");
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(keptMutex);
        return static_cast<bool>(kept);
    }));
    bridge.reset();
    std::lock_guard<std::mutex> lock(keptMutex);
    // Called with the bridge object already destroyed: it must log the lost result and return.
    kept(WriteOutcome::Done, {});
    EXPECT_TRUE(log.contains("not published: broker not connected")) << log.text();
    // That nothing comes can only be watched for a limited time, here 50 ms.
    EXPECT_FALSE(client.take(kSetPrefix + "/w/set/result", std::chrono::milliseconds(50)));
}

} // namespace
