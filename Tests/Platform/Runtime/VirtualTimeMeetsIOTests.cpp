// The test driver's virtual time against real exchanges with the stand-in backend: a deadline
// falls due only once the exchange it races has gone as far as it can.
#include <atomic>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <gtest/gtest.h>

#include "Platform/Network/HttpSession.h"
#include "Platform/Network/NetworkError.h"
#include "Platform/Runtime/BlockingLatch.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StartedTask.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

struct BlockedExchange {
    std::atomic<int> status{0};
    runtime::BlockingLatch answered;
};

boost::asio::awaitable<void> sendAndOpen(net::HttpSession& session, net::HttpRequest request,
                                         std::shared_ptr<BlockedExchange> exchange)
{
    exchange->status = (co_await session.send(std::move(request))).status;
    exchange->answered.open();
}

class VirtualTimeMeetsIOTests : public RuntimeTest {
protected:
    StandInBackend standIn;
    net::HttpSession session;
};

TEST_F(VirtualTimeMeetsIOTests, AStandInDelayRacesATimeOutInVirtualTimeOnly)
{
    struct Case {
        runtime::Duration delay;
        bool answered;
    };
    for (const auto& [delay, answered] :
         {Case{0s, true}, Case{5s, true}, Case{9900ms, true}, Case{10100ms, false}}) {
        SCOPED_TRACE(std::chrono::duration<double>(delay).count());
        standIn.script("GET", "/slow", {ScriptedAnswer::json(200, R"({"ok":true})").after(delay)});
        net::HttpRequest request;
        request.url = standIn.url("/slow");
        request.timeout = 10s;
        StartedTask<net::HttpResponse> task(session.send(request));
        const auto start = env.clock().now();

        env.fastForwardBy(20s);

        ASSERT_TRUE(task.done());
        if (answered) {
            EXPECT_EQ(task.value().body, R"({"ok":true})");
        } else {
            auto error = task.failureAs<net::NetworkError>();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->kind(), net::NetworkFailure::timedOut);
        }
        EXPECT_EQ(env.clock().now() - start, 20s);
    }
}

TEST_F(VirtualTimeMeetsIOTests, AClockHandMovesTimeWhileTheMainThreadIsBlocked)
{
    runtime::BlockingLatch never;
    const auto start = env.clock().now();
    bool opened = true;
    env.whileBlocked(10s, [&] { opened = never.waitFor(env.clock(), 5s); });
    EXPECT_FALSE(opened);
    EXPECT_GE(env.clock().now() - start, 5s);

    // The blocked thread's exchange runs on the network thread under the hand's deadlines.
    standIn.script("GET", "/slow", {ScriptedAnswer::json(200, "{}").after(3s)});
    net::HttpRequest request;
    request.url = standIn.url("/slow");
    request.timeout = 4s;
    auto exchange = std::make_shared<BlockedExchange>();
    boost::asio::co_spawn(env.runtime().networkExecutor(), sendAndOpen(session, request, exchange),
                          boost::asio::detached);
    env.whileBlocked(60s, [&] { EXPECT_TRUE(exchange->answered.waitFor(env.clock(), 5s)); });
    EXPECT_EQ(exchange->status, 200);
}

} // namespace
} // namespace nuvlo::testing
