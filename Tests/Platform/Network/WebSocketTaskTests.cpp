#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include "Platform/Network/NetworkError.h"
#include "Platform/Network/WebSocketTask.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StartedTask.h"

namespace nuvlo::net {
namespace {

using namespace std::chrono_literals;
using testing::StandInBackend;
using testing::StartedTask;
using testing::WebSocketScript;
using Task = std::shared_ptr<WebSocketTask>;

class WebSocketTaskTests : public testing::RuntimeTest {
public:
    template <typename T>
    T await(boost::asio::awaitable<T> work)
    {
        StartedTask<T> task(std::move(work));
        EXPECT_TRUE(env.runUntil([&task] { return task.done(); }));
        if constexpr (!std::is_void_v<T>)
            return task.value();
        else
            task.value();
    }

    // The failure kind of `work`, which must fail.
    template <typename T>
    NetworkError failureOf(boost::asio::awaitable<T> work)
    {
        StartedTask<T> task(std::move(work));
        EXPECT_TRUE(env.runUntil([&task] { return task.done(); }));
        auto error = task.template failureAs<NetworkError>();
        EXPECT_TRUE(error.has_value());
        return error.value_or(NetworkError(NetworkFailure::other, "no failure"));
    }

    Task open(const std::string& path, WebSocketOptions options = {})
    {
        auto task = WebSocketTask::create(standIn.wsURL(path), std::move(options));
        await(task->connect());
        return task;
    }

    // To a peer that reads nothing after the upgrade; a write without progress for 30 s ends it.
    Task openStalling()
    {
        WebSocketScript silent;
        silent.silent = true;
        standIn.scriptWebSocket("/ws", silent);
        WebSocketOptions options;
        options.writeStallTimeout = 30s;
        return open("/ws", options);
    }

    StandInBackend standIn;
};

TEST_F(WebSocketTaskTests, EchoesTextAndBinaryWithHeadersAndSubProtocol)
{
    WebSocketScript script;
    script.protocol = "nuvlo.v1";
    standIn.scriptWebSocket("/ws", script);
    WebSocketOptions options;
    options.headers.set("X-Nuvlo-Token", "host-token");
    options.subprotocols = {"other", "nuvlo.v1"};
    auto task = open("/ws", options);

    EXPECT_EQ(task->protocol(), "nuvlo.v1");
    await(task->sendText("init_transcription"));
    await(task->sendBinary(std::string("\x00\x01\xff", 3)));
    auto text = await(task->receive());
    auto binary = await(task->receive());

    EXPECT_EQ(text.kind, WebSocketMessage::Kind::text);
    EXPECT_EQ(text.data, "init_transcription");
    EXPECT_EQ(binary.kind, WebSocketMessage::Kind::binary);
    EXPECT_EQ(binary.data, std::string("\x00\x01\xff", 3));
    auto sockets = standIn.sockets();
    ASSERT_EQ(sockets.size(), 1u);
    EXPECT_EQ(sockets[0].upgrade.headers.get("X-Nuvlo-Token"), "host-token");
    EXPECT_EQ(sockets[0].upgrade.headers.get("Sec-WebSocket-Protocol"), "other, nuvlo.v1");
    ASSERT_EQ(sockets[0].frames.size(), 2u);
    EXPECT_FALSE(sockets[0].frames[0].binary);
    EXPECT_TRUE(sockets[0].frames[1].binary);
}

TEST_F(WebSocketTaskTests, ARecordingOfSeveralMinutesGoesAsOneBinaryFrame)
{
    standIn.scriptWebSocket("/ws", {});
    auto task = open("/ws");
    // 160 s of 16 kHz mono float samples: about 10 MB.
    std::string recording(160 * 16000 * sizeof(float), '\0');
    for (std::size_t i = 0; i < recording.size() / sizeof(float); ++i) {
        float sample = float(i % 400) / 400.0f;
        std::memcpy(&recording[i * sizeof(float)], &sample, sizeof sample);
    }

    await(task->sendBinary(recording));
    auto echo = await(task->receive());

    EXPECT_EQ(echo.kind, WebSocketMessage::Kind::binary);
    EXPECT_TRUE(echo.data == recording);
    auto sockets = standIn.sockets();
    ASSERT_EQ(sockets[0].frames.size(), 1u);
    EXPECT_EQ(sockets[0].frames[0].data.size(), recording.size());
}

TEST_F(WebSocketTaskTests, WritesIssuedTogetherGoOutOneAtATimeInOrder)
{
    WebSocketScript script;
    script.echo = false;
    standIn.scriptWebSocket("/ws", script);
    auto task = open("/ws");

    std::vector<StartedTask<void>> sends;
    for (int i = 0; i < 20; ++i)
        sends.emplace_back(i % 2 ? task->sendBinary(std::string(100000, char('a' + i))) : task->sendText(std::to_string(i)));
    ASSERT_TRUE(env.runUntil([&] { return std::all_of(sends.begin(), sends.end(), [](auto& s) { return s.done(); }); }));

    ASSERT_TRUE(env.runUntil([this] { return standIn.sockets()[0].frames.size() == 20; }));
    auto frames = standIn.sockets()[0].frames;
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(sends[std::size_t(i)].failed());
        EXPECT_EQ(frames[std::size_t(i)].data, i % 2 ? std::string(100000, char('a' + i)) : std::to_string(i));
    }
}

// Audio threads send without waiting, each under the caller's lock: the order of the calls is
// the order on the wire, and every completion reports once.
TEST_F(WebSocketTaskTests, NonAwaitingSendsFromSeveralThreadsGoOutInCallOrder)
{
    WebSocketScript script;
    script.echo = false;
    standIn.scriptWebSocket("/ws", script);
    auto task = open("/ws");

    std::mutex order;
    std::vector<std::string> called;
    std::atomic<int> completions{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&, thread] {
            for (int i = 0; i < 50; ++i) {
                std::lock_guard lock(order);
                auto data = std::make_shared<const std::string>(std::to_string(thread) + ":" + std::to_string(i));
                called.push_back(*data);
                task->send(i % 2 ? WebSocketMessage::Kind::binary : WebSocketMessage::Kind::text, data,
                           [&](std::exception_ptr failure) {
                               ++completions;
                               failures += failure != nullptr;
                           });
            }
        });
    for (auto& thread : threads)
        thread.join();

    ASSERT_TRUE(env.runUntil([&] { return completions == 200 && standIn.sockets()[0].frames.size() == 200; }));
    EXPECT_EQ(failures, 0);
    const auto frames = standIn.sockets()[0].frames;
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].data, called[i]) << "frame " << i;
}

// Runs `calls` on the main thread, where a started task runs at once up to its hand-over, while
// the network thread is held: everything they send reaches it together once they are done.
void callWhileNetworkHeld(testing::RuntimeTestEnvironment& env, const std::function<void()>& calls)
{
    std::promise<void> released;
    boost::asio::post(runtime::Runtime::current().networkExecutor(), [held = released.get_future().share()] { held.wait(); });
    boost::asio::post(runtime::Runtime::current().mainExecutor(), calls);
    env.runUntilIdle();
    released.set_value();
}

// What each non-awaiting send reported, in the order the reports came.
class SendReports {
public:
    // nullopt: sent; otherwise the failure's kind.
    using Outcome = std::optional<NetworkFailure>;

    // A frame of `name`'s bytes, or of `data` when given.
    void send(WebSocketTask& task, std::string name, std::shared_ptr<const std::string> data = {})
    {
        if (!data)
            data = std::make_shared<const std::string>(name);
        task.send(WebSocketMessage::Kind::binary, std::move(data), [this, name](std::exception_ptr failure) {
            Outcome outcome;
            try {
                if (failure)
                    std::rethrow_exception(failure);
            } catch (const NetworkError& error) {
                outcome = error.kind();
            } catch (...) {
                outcome = NetworkFailure::other;
            }
            std::lock_guard lock(mutex_);
            reports_.emplace_back(name, outcome);
        });
    }
    std::vector<std::pair<std::string, Outcome>> reports() const
    {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    std::size_t count() const { return reports().size(); }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, Outcome>> reports_;
};

std::vector<std::string> frameData(const std::vector<testing::RecordedFrame>& frames)
{
    std::vector<std::string> data;
    for (const auto& frame : frames)
        data.push_back(frame.data);
    return data;
}

// Frames sent while the network thread is busy reach it together; awaiting writes started among
// them still take their place in call order, and so do the frames after them.
TEST_F(WebSocketTaskTests, NonAwaitingSendsHandedOverTogetherKeepTheirPlaceAmongAwaitingWrites)
{
    WebSocketScript script;
    script.echo = false;
    standIn.scriptWebSocket("/ws", script);
    auto task = open("/ws");

    SendReports sends;
    std::vector<StartedTask<void>> awaited;
    callWhileNetworkHeld(env, [&] {
        sends.send(*task, "a1");
        sends.send(*task, "a2");
        awaited.emplace_back(task->sendText("t"));
        sends.send(*task, "b1");
        awaited.emplace_back(task->sendBinary("u"));
        awaited.emplace_back(task->ping());
        sends.send(*task, "c1");
        sends.send(*task, "c2");
    });
    ASSERT_EQ(awaited.size(), 3u);

    ASSERT_TRUE(env.runUntil([&] { return sends.count() == 5 && standIn.sockets()[0].frames.size() == 7; }));
    ASSERT_TRUE(env.runUntil([&] { return std::all_of(awaited.begin(), awaited.end(), [](auto& a) { return a.done(); }); }));
    EXPECT_EQ(frameData(standIn.sockets()[0].frames), (std::vector<std::string>{"a1", "a2", "t", "b1", "u", "c1", "c2"}));
    EXPECT_EQ(standIn.sockets()[0].pings, 1);
    const std::vector<std::pair<std::string, SendReports::Outcome>> allSent{
        {"a1", {}}, {"a2", {}}, {"b1", {}}, {"c1", {}}, {"c2", {}}};
    EXPECT_EQ(sends.reports(), allSent);
    for (auto& call : awaited)
        EXPECT_FALSE(call.failed());
}

// A write that fails among frames handed over together: the frames before it are sent, it reports
// its failure, and every frame behind it reports once that it was not sent.
TEST_F(WebSocketTaskTests, AFailureAmongFramesHandedOverTogetherIsReportedOnceForItAndEachFrameBehind)
{
    auto task = openStalling();

    SendReports sends;
    callWhileNetworkHeld(env, [&] {
        sends.send(*task, "s1");
        sends.send(*task, "s2");
        sends.send(*task, "large", std::make_shared<const std::string>(64 * kMiB, 'x'));
        for (const char* behind : {"t1", "t2", "t3"})
            sends.send(*task, behind);
    });
    env.settle();
    EXPECT_TRUE(env.runUntil([&] { return sends.count() == 2; }));
    env.fastForwardBy(30s);
    ASSERT_TRUE(env.runUntil([&] { return sends.count() == 6; }));
    env.settle();

    const auto lost = NetworkFailure::connectionLost;
    const std::vector<std::pair<std::string, SendReports::Outcome>> expected{
        {"s1", {}}, {"s2", {}}, {"large", lost}, {"t1", lost}, {"t2", lost}, {"t3", lost}};
    EXPECT_EQ(sends.reports(), expected);
}

// A close or a cancellation that comes behind frames still waiting to be written: the close goes
// out after them, and what is sent after either reports once that it was not sent.
TEST_F(WebSocketTaskTests, CloseOrCancelBehindFramesHandedOverTogether)
{
    WebSocketScript script;
    script.echo = false;
    for (bool cancel : {false, true}) {
        standIn.scriptWebSocket("/ws", script);
        auto task = open("/ws");
        SendReports sends;
        std::optional<StartedTask<void>> close;
        callWhileNetworkHeld(env, [&] {
            for (const char* before : {"f1", "f2", "f3"})
                sends.send(*task, before);
            if (cancel)
                task->cancel();
            else
                close.emplace(task->close(1000));
            sends.send(*task, "g1");
        });
        ASSERT_TRUE(env.runUntil([&] { return sends.count() == 4 && (!close || close->done()); })) << cancel;
        ASSERT_TRUE(env.runUntil([&] { return !standIn.sockets().back().open; })) << cancel;

        const auto reports = sends.reports();
        std::vector<std::string> sent;
        std::vector<std::string> order;
        for (const auto& [data, outcome] : reports) {
            order.push_back(data);
            if (!outcome)
                sent.push_back(data);
            // Once one frame is not sent, none behind it is.
            EXPECT_TRUE(outcome || sent.size() == order.size()) << cancel;
        }
        EXPECT_EQ(order, (std::vector<std::string>{"f1", "f2", "f3", "g1"})) << cancel;
        EXPECT_TRUE(reports.back().second.has_value()) << cancel;
        // A frame cancelled as its write ends may reach the peer and still report that it was not
        // sent; a frame reported sent is always there.
        const auto wire = frameData(standIn.sockets().back().frames);
        EXPECT_TRUE(wire.size() >= sent.size() && std::equal(sent.begin(), sent.end(), wire.begin())) << cancel;
        EXPECT_TRUE(wire.size() <= 3 && std::equal(wire.begin(), wire.end(), order.begin())) << cancel;
        if (cancel) {
            for (const auto& [data, outcome] : reports)
                EXPECT_TRUE(!outcome || outcome == NetworkFailure::cancelled) << data;
        } else {
            EXPECT_FALSE(close->failed());
            EXPECT_EQ(sent, (std::vector<std::string>{"f1", "f2", "f3"}));
            EXPECT_EQ(reports.back().second, NetworkFailure::closedNormally);
            EXPECT_EQ(standIn.sockets().back().closeCode, 1000);
        }
    }
}

// A peer that stops reading: the write that cannot finish ends the connection at the stall
// time-out, so what waits behind it is released instead of queueing without bound.
TEST_F(WebSocketTaskTests, AWriteWithoutProgressEndsTheConnectionAsLostAtTheStallTimeOut)
{
    auto task = openStalling();

    std::atomic<int> lost{0};
    const auto onDone = [&lost](std::exception_ptr failure) {
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const NetworkError& error) {
            lost += error.kind() == NetworkFailure::connectionLost;
        }
    };
    task->send(WebSocketMessage::Kind::binary, std::make_shared<const std::string>(64 * kMiB, 'x'), onDone);
    task->send(WebSocketMessage::Kind::text, std::make_shared<const std::string>("behind"), onDone);
    StartedTask<WebSocketMessage> receive(task->receive());
    env.settle();
    env.fastForwardBy(29s);
    EXPECT_FALSE(env.runUntil([&] { return lost > 0 || receive.done(); }, 50ms));

    env.fastForwardBy(1s);
    ASSERT_TRUE(env.runUntil([&] { return lost == 2 && receive.done(); }));
    EXPECT_EQ(receive.failureAs<NetworkError>()->kind(), NetworkFailure::connectionLost);
}

TEST_F(WebSocketTaskTests, PingCompletesWhenThePongArrives)
{
    standIn.scriptWebSocket("/ws", {});
    auto task = open("/ws");

    await(task->ping());
    await(task->ping());

    EXPECT_EQ(standIn.sockets()[0].pings, 2);
}

TEST_F(WebSocketTaskTests, PingToASilentPeerFailsAtItsTimeOutAsALostConnection)
{
    WebSocketScript silent;
    silent.silent = true;
    standIn.scriptWebSocket("/ws", silent);
    WebSocketOptions options;
    options.pongTimeout = 10s;
    auto task = open("/ws", options);

    const auto waits = env.clock().pendingWaits();
    StartedTask<void> ping(task->ping());
    StartedTask<WebSocketMessage> receive(task->receive());
    // The pong time-out is on the clock once the ping is out.
    ASSERT_TRUE(env.runUntil([&] { return env.clock().pendingWaits() == waits + 1; }));
    env.fastForwardBy(9s);
    EXPECT_FALSE(env.runUntil([&ping] { return ping.done(); }, 20ms));
    env.fastForwardBy(1s);
    ASSERT_TRUE(env.runUntil([&] { return ping.done() && receive.done(); }));

    EXPECT_EQ(ping.failureAs<NetworkError>()->kind(), NetworkFailure::connectionLost);
    EXPECT_EQ(receive.failureAs<NetworkError>()->kind(), NetworkFailure::connectionLost);
}

// However long the pong time-out, its deadline lies ahead: the ping still waits a day on.
TEST_F(WebSocketTaskTests, APongTimeOutOfAnyLengthLeavesThePingWaiting)
{
    WebSocketScript silent;
    silent.silent = true;
    standIn.scriptWebSocket("/ws", silent);
    WebSocketOptions options;
    options.pongTimeout = runtime::Duration::max();
    auto task = open("/ws", options);

    const auto waits = env.clock().pendingWaits();
    StartedTask<void> ping(task->ping());
    ASSERT_TRUE(env.runUntil([&] { return ping.done() || env.clock().pendingWaits() == waits + 1; }));
    env.fastForwardBy(24h);
    EXPECT_FALSE(env.runUntil([&ping] { return ping.done(); }, 20ms));
    ping.cancel();
    ASSERT_TRUE(env.runUntil([&ping] { return ping.done(); }));
    EXPECT_EQ(ping.failureAs<NetworkError>()->kind(), NetworkFailure::cancelled);
}

// A peer that never reads: the send stalls once the socket buffers are full.
TEST_F(WebSocketTaskTests, SendToAPeerThatNeverReadsIsReleasedByCancellation)
{
    WebSocketScript silent;
    silent.silent = true;
    standIn.scriptWebSocket("/ws", silent);
    auto task = open("/ws");

    StartedTask<void> send(task->sendBinary(std::string(64 * kMiB, 'x')));
    StartedTask<void> queued(task->sendText("after"));
    // Nothing bounds a send but the caller.
    env.fastForwardBy(std::chrono::hours(1));
    EXPECT_FALSE(env.runUntil([&send] { return send.done(); }, 50ms));

    queued.cancel();
    ASSERT_TRUE(env.runUntil([&queued] { return queued.done(); }));
    EXPECT_EQ(queued.failureAs<NetworkError>()->kind(), NetworkFailure::cancelled);
    EXPECT_FALSE(send.done());

    send.cancel();
    ASSERT_TRUE(env.runUntil([&send] { return send.done(); }));
    EXPECT_EQ(send.failureAs<NetworkError>()->kind(), NetworkFailure::cancelled);
    // A frame cut short ends the connection.
    EXPECT_EQ(failureOf(task->receive()).kind(), NetworkFailure::cancelled);
}

TEST_F(WebSocketTaskTests, CloseToASilentPeerEndsWithinItsBound)
{
    WebSocketScript silent;
    silent.silent = true;
    standIn.scriptWebSocket("/ws", silent);
    WebSocketOptions options;
    options.closeTimeout = 5s;
    auto task = open("/ws", options);

    const auto waits = env.clock().pendingWaits();
    StartedTask<void> close(task->close(1000));
    ASSERT_TRUE(env.runUntil([&] { return env.clock().pendingWaits() == waits + 1; }));
    env.fastForwardBy(4s);
    EXPECT_FALSE(env.runUntil([&close] { return close.done(); }, 20ms));
    env.fastForwardBy(1s);
    ASSERT_TRUE(env.runUntil([&close] { return close.done(); }));

    EXPECT_FALSE(close.failed());
    EXPECT_EQ(failureOf(task->receive()).kind(), NetworkFailure::closedNormally);
}

TEST_F(WebSocketTaskTests, CloseBehindAStalledSendIsStillBoundedAndCancellingACloseDropsTheConnection)
{
    WebSocketScript silent;
    silent.silent = true;
    for (bool cancelClose : {false, true}) {
        standIn.scriptWebSocket("/ws", silent);
        WebSocketOptions options;
        options.closeTimeout = 5s;
        auto task = open("/ws", options);
        StartedTask<void> send(task->sendBinary(std::string(64 * kMiB, 'x')));
        const auto waits = env.clock().pendingWaits();
        StartedTask<void> close(task->close(1000));
        ASSERT_TRUE(env.runUntil([&] { return env.clock().pendingWaits() == waits + 1; }));
        env.fastForwardBy(1s);
        if (cancelClose)
            close.cancel();
        else
            env.fastForwardBy(4s);
        ASSERT_TRUE(env.runUntil([&] { return close.done() && send.done(); })) << cancelClose;

        EXPECT_TRUE(send.failed()) << cancelClose;
        if (cancelClose)
            EXPECT_EQ(close.failureAs<NetworkError>()->kind(), NetworkFailure::cancelled);
        else
            EXPECT_FALSE(close.failed());
    }
}

// A consumer that falls behind stops the reading; the pong behind the unread frames cannot be
// seen meanwhile, and that is no lost connection.
TEST_F(WebSocketTaskTests, ReadingWaitsForABusyConsumerWithoutCountingItAsALostConnection)
{
    WebSocketScript flood;
    flood.echo = false;
    flood.frames.resize(200);
    for (int i = 0; i < 200; ++i) {
        flood.frames[std::size_t(i)].binary = true;
        flood.frames[std::size_t(i)].data.assign(16 * 1024, char('a' + i % 26));
    }
    standIn.scriptWebSocket("/ws", flood);
    WebSocketOptions options;
    options.receiveBufferBytes = 64 * 1024;
    options.pongTimeout = 5s;
    auto task = open("/ws", options);
    // Reading stops once the read-ahead is full: a bound, whatever the consumer does.
    ASSERT_TRUE(env.runUntil([&] { return task->unreadBytes() > options.receiveBufferBytes; }));

    StartedTask<void> ping(task->ping());
    env.fastForwardBy(60s);
    EXPECT_FALSE(env.runUntil([&ping] { return ping.done(); }, 50ms));
    EXPECT_LE(task->unreadBytes(), options.receiveBufferBytes + 16 * 1024);

    for (int i = 0; i < 200; ++i) {
        auto message = await(task->receive());
        ASSERT_EQ(message.data.size(), 16u * 1024) << i;
        ASSERT_EQ(message.data.find_first_not_of(char('a' + i % 26)), std::string::npos) << i;
    }
    ASSERT_TRUE(env.runUntil([&ping] { return ping.done(); }));
    EXPECT_FALSE(ping.failed());
}

// Frames that came in one piece from the socket reach a consumer already waiting, however the
// bytes after them end: with a frame that stops halfway and nothing more, or with the server's close.
TEST_F(WebSocketTaskTests, MessagesReadTogetherReachAWaitingConsumerWhateverFollowsThem)
{
    auto textFrame = [](const std::string& text) { return "\x81" + std::string(1, char(text.size())) + text; };
    struct Case {
        const char* name;
        std::string after;
        std::optional<NetworkFailure> end;
    };
    const std::vector<Case> cases = {
        {"a frame that stops halfway", std::string("\x81\x05he"), std::nullopt},
        {"the server's close", std::string("\x88\x02\x03\xe8", 4), NetworkFailure::closedNormally},
    };
    for (const auto& [name, after, end] : cases) {
        SCOPED_TRACE(name);
        WebSocketScript script;
        script.echo = false;
        script.frames = {{false, textFrame("one") + textFrame("two") + after, 1s, true}};
        standIn.scriptWebSocket("/ws", script);
        auto task = open("/ws");
        StartedTask<WebSocketMessage> first(task->receive());
        ASSERT_TRUE(env.runUntil([this] { return standIn.pendingDelays() == 1; }));
        env.fastForwardBy(1s);
        ASSERT_TRUE(env.runUntil([&first] { return first.done(); }));
        EXPECT_EQ(first.value().data, "one");
        EXPECT_EQ(await(task->receive()).data, "two");
        StartedTask<WebSocketMessage> next(task->receive());
        EXPECT_EQ(env.runUntil([&next] { return next.done(); }, end ? 10s : 50ms), end.has_value());
        if (end) {
            auto failure = next.failureAs<NetworkError>();
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(failure->kind(), *end);
        }
        task->cancel();
        env.runUntil([&next] { return next.done(); });
    }
}

TEST_F(WebSocketTaskTests, EachEndOfTheConnectionIsReportedAsItsFailureKind)
{
    struct Case {
        const char* name;
        std::optional<int> serverCloseCode;
        bool serverDrops;
        std::function<void(WebSocketTaskTests&, const Task&)> clientAction;
        NetworkFailure expected;
        int expectedCode;
    };
    auto nothing = [](WebSocketTaskTests&, const Task&) {};
    const std::vector<Case> cases = {
        {"server closes normally", 1000, false, nothing, NetworkFailure::closedNormally, 1000},
        {"server goes away", 1001, false, nothing, NetworkFailure::closedNormally, 1001},
        {"server closes with its own code", 4001, false, nothing, NetworkFailure::closed, 4001},
        {"server drops the connection", std::nullopt, true, nothing, NetworkFailure::connectionLost, 0},
        {"client cancels", std::nullopt, false, [](WebSocketTaskTests&, const Task& task) { task->cancel(); },
         NetworkFailure::cancelled, 0},
        {"client closes", std::nullopt, false,
         [](WebSocketTaskTests& test, const Task& task) { test.await(task->close(1000)); },
         NetworkFailure::closedNormally, 1000},
    };
    for (const auto& c : cases) {
        WebSocketScript script;
        script.echo = false;
        script.frames = {{false, "hello", 1s}};
        script.closeCode = c.serverCloseCode;
        script.dropAfterFrames = c.serverDrops;
        standIn.scriptWebSocket("/ws", script);
        auto task = open("/ws");
        c.clientAction(*this, task);
        if (c.serverCloseCode || c.serverDrops) {
            ASSERT_TRUE(env.runUntil([this] { return standIn.pendingDelays() == 1; }));
            env.fastForwardBy(1s);
            EXPECT_EQ(await(task->receive()).data, "hello") << c.name;
        }

        auto failure = failureOf(task->receive());
        EXPECT_EQ(failure.kind(), c.expected) << c.name << ": " << failure.what();
        EXPECT_EQ(failure.closeCode(), c.expectedCode) << c.name;
        // Later calls see the same end.
        EXPECT_EQ(failureOf(task->sendText("late")).kind(), c.expected) << c.name;
    }
    // The stand-in saw the client's own close frame.
    EXPECT_TRUE(env.runUntil([this] { return standIn.sockets().back().closeCode == 1000; }));
}

TEST_F(WebSocketTaskTests, AServersCloseCodePassesThroughAndOnlyAReasonThatIsNotUTF8IsDropped)
{
    struct Case {
        int code;
        std::string reason;
        // Frames before the close, so its header is found behind each length form.
        std::vector<std::size_t> framesBefore;
        NetworkFailure expected;
        std::string expectedReason;
    };
    const std::vector<Case> cases = {
        {4409, "\xff\xfe", {}, NetworkFailure::closed, ""},
        {4400, "bad hello", {}, NetworkFailure::closed, "bad hello"},
        {1000, "fin \xc3\xbc", {}, NetworkFailure::closedNormally, "fin \xc3\xbc"},
        {4409, "\xff\xfe", {5, 200, 70'000}, NetworkFailure::closed, ""},
        {1001, "\xc3", {125, 126, 65'535, 65'536}, NetworkFailure::closedNormally, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        WebSocketScript script;
        script.echo = false;
        for (const auto size : c.framesBefore)
            script.frames.push_back({true, std::string(size, 'x')});
        script.closeCode = c.code;
        script.closeReason = c.reason;
        standIn.scriptWebSocket("/ws", script);
        auto task = open("/ws");
        for (const auto size : c.framesBefore)
            EXPECT_EQ(await(task->receive()).data.size(), size);

        auto failure = failureOf(task->receive());
        EXPECT_EQ(failure.kind(), c.expected) << failure.what();
        EXPECT_EQ(failure.closeCode(), c.code);
        EXPECT_EQ(failure.closeReason(), c.expectedReason);
    }
}

TEST_F(WebSocketTaskTests, FailedOpenFailsConnectAndThePendingReceive)
{
    WebSocketScript refusing;
    refusing.rejectStatus = 401;
    standIn.scriptWebSocket("/ws", refusing);
    EXPECT_EQ(failureOf(WebSocketTask::create(standIn.wsURL("/ws"))->connect()).kind(), NetworkFailure::badResponse);

    std::string closedPort;
    {
        StandInBackend gone;
        closedPort = gone.wsURL("/ws");
    }
    auto task = WebSocketTask::create(closedPort);
    StartedTask<WebSocketMessage> receive(task->receive());
    EXPECT_EQ(failureOf(task->connect()).kind(), NetworkFailure::refused);
    ASSERT_TRUE(env.runUntil([&receive] { return receive.done(); }));
    EXPECT_EQ(receive.failureAs<NetworkError>()->kind(), NetworkFailure::refused);
}

} // namespace
} // namespace nuvlo::net
