#include <gtest/gtest.h>

#include "Platform/Network/WebSocketTask.h"
#include "Support/EventSocketTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class WebSocketServiceConnection : public EventSocketTest {
protected:
    // The client's port from the port file, read again now.
    void usePort(std::uint16_t port)
    {
        writePortFile(port);
        StartedTask<void> refresh(client().updatePortAndCheckStatus());
        waitFor([&] { return refresh.done(); });
    }

    // An attempt has failed and only its reconnect wait is pending.
    void waitForReconnectWait()
    {
        waitFor([&] { return service().isReconnecting() && env.clock().pendingWaits() == 1; });
    }

    // Lets the pending reconnect wait fall due, at its own deadline.
    void fireReconnect()
    {
        ASSERT_TRUE(env.clock().fireNextDueBy(env.clock().now() + 1min));
        env.runUntilIdle();
    }

    std::size_t connectedEvents(bool connected) const
    {
        return std::size_t(std::count_if(events.begin(), events.end(), [&](const WebSocketEvent& event) {
            return event.connected() == connected;
        }));
    }
};

TEST_F(WebSocketServiceConnection, ReconnectsOnTheCappedBackOffUntilTheBackendAnswersAndStartsAgainAfterTheNextOutage)
{
    writePortFile(unusedPort);
    service().connect();
    std::vector<runtime::TimePoint> attempts;
    waitForReconnectWait();
    attempts.push_back(env.clock().now());
    for (int i = 0; i < 7; ++i) {
        fireReconnect();
        waitForReconnectWait();
        attempts.push_back(env.clock().now());
    }
    std::vector<runtime::Duration> gaps;
    for (std::size_t i = 1; i < attempts.size(); ++i)
        gaps.push_back(attempts[i] - attempts[i - 1]);
    EXPECT_EQ(gaps, (std::vector<runtime::Duration>{1s, 2s, 4s, 8s, 16s, 30s, 30s}));
    EXPECT_EQ(connectedEvents(true), 0u);

    usePort(backend->port());
    fireReconnect();
    waitFor([&] { return service().isConnected.get(); });
    EXPECT_EQ(connectedEvents(true), 1u);
    ASSERT_EQ(backend->sockets().size(), 1u);
    EXPECT_EQ(backend->sockets()[0].upgrade.headers.get("X-Nuvlo-Token"), hostToken);
    EXPECT_EQ(backend->sockets()[0].upgrade.path, "/ws");

    env.fastForwardBy(30s);
    waitFor([&] { return backend->sockets()[0].pings == 1; });
    env.fastForwardBy(29s);
    flushOutgoing();
    EXPECT_EQ(backend->sockets()[0].pings, 1);
    env.fastForwardBy(1s);
    waitFor([&] { return backend->sockets()[0].pings == 2; });

    usePort(unusedPort);
    backend->closeSockets(1011);
    waitForReconnectWait();
    const auto outage = env.clock().now();
    fireReconnect();
    EXPECT_EQ(env.clock().now() - outage, 1s);
    waitForReconnectWait();
    fireReconnect();
    EXPECT_EQ(env.clock().now() - outage, 3s);
}

TEST_F(WebSocketServiceConnection, ConnectRefusesWhileAConnectionExistsOrAReconnectWaits)
{
    const std::string refusal = "WebSocket connect called but connection exists or is reconnecting";
    connect();
    service().connect();
    EXPECT_EQ(printedCount(refusal), 1u);
    EXPECT_EQ(backend->sockets().size(), 1u);

    usePort(unusedPort);
    backend->closeSockets(4000);
    waitForReconnectWait();
    service().connect();
    EXPECT_EQ(printedCount(refusal), 2u);
    EXPECT_EQ(printedCount("Main WebSocket closed with code: 4000"), 1u);
}

// A normal close leaves a task that never delivers again: the service reconnects instead of
// keeping it, and writes each line once.
TEST_F(WebSocketServiceConnection, ANormalCloseDisconnectsOnceAndReconnectsOnTheUsualBackOff)
{
    service().isBackendShuttingDown = [] { return false; };
    for (const int code : {1000, 1001}) {
        SCOPED_TRACE(code);
        connect();
        const auto socketsBefore = backend->sockets().size();
        int closes = 0;
        service().onClose = [&] { ++closes; };
        events.clear();
        const auto normalCloses = [&] {
            const auto log = socketLog();
            return std::count(log.begin(), log.end(),
                              DevLogEntry{DevLogLevel::info, "[INFO] WebSocket closed normally",
                                          std::string(WebSocketService::logContext)});
        };
        const auto normalClosesBefore = normalCloses();
        backend->closeSockets(code);
        waitForReconnectWait();
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(connectedEvents(false), 2u);  // the close, then the scheduled reconnect
        EXPECT_EQ(printedCount("Main WebSocket closed with code: " + std::to_string(code)), 1u);
        EXPECT_EQ(normalCloses() - normalClosesBefore, 1);
        fireReconnect();
        waitFor([&] { return service().isConnected.get(); });
        EXPECT_EQ(backend->sockets().size(), socketsBefore + 1);
        EXPECT_EQ(connectedEvents(true), 1u);
        service().onClose = {};
    }
}

TEST_F(WebSocketServiceConnection, ANormalCloseWhileTheBackendShutsDownIsNotReconnected)
{
    service().isBackendShuttingDown = [] { return true; };
    connect();
    backend->closeSockets(1000);
    waitFor([&] { return !service().isConnected.get(); });
    env.runUntilIdle();
    EXPECT_FALSE(service().isReconnecting());
    EXPECT_EQ(printedCount("Main WebSocket closed with code: 1000"), 1u);
    EXPECT_EQ(printedCount("Handling disconnect - Current state: connected=false, reconnecting=false"), 0u);
}

TEST_F(WebSocketServiceConnection, SendingWhileDisconnectedDropsTheMessageWithALine)
{
    service().sendMessage(R"({"agent_task_action":"x"})");
    EXPECT_EQ(printedCount("Cannot send message: WebSocket not connected"), 1u);

    connect();
    service().sendMessage(R"({"agent_task_action":"x"})");
    waitFor([&] { return framesReceived().size() == 1; });
    EXPECT_EQ(framesReceived()[0], R"({"agent_task_action":"x"})");
}

TEST_F(WebSocketServiceConnection, PingWithoutASocketFailsAsNotConnected)
{
    StartedTask<void> ping(service().sendPing());
    env.runUntilIdle();
    ASSERT_TRUE(ping.failed());
    try {
        std::rethrow_exception(ping.error());
    } catch (const WebSocketService::Failure& failure) {
        EXPECT_EQ(failure.error(), WebSocketService::WebSocketError::notConnected);
    }
}

} // namespace
} // namespace nuvlo::testing
