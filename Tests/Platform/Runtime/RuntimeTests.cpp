#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <gtest/gtest.h>

#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/BlockingLatch.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/RunOn.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/TaskScope.h"
#include "Platform/Runtime/VirtualClock.h"
#include "Support/RuntimeTestEnvironment.h"

namespace nuvlo::runtime {
namespace {

using namespace std::chrono_literals;
using Seconds = std::chrono::seconds;

class RuntimeTests : public testing::RuntimeTest {
protected:
    Seconds elapsed() const { return std::chrono::duration_cast<Seconds>(clockRef().now() - start_); }
    VirtualClock& clockRef() const { return const_cast<RuntimeTests*>(this)->env.clock(); }
    TimePoint start_ = env.clock().now();
};

boost::asio::awaitable<void> everyFiveSeconds(std::shared_ptr<std::vector<TimePoint>> ticks, int count)
{
    for (int i = 0; i < count; ++i) {
        co_await sleepFor(5s);
        ticks->push_back(Runtime::current().clock().now());
    }
}

boost::asio::awaitable<void> sleepOnce(std::shared_ptr<std::optional<bool>> result, Duration duration)
{
    *result = co_await sleepFor(duration);
}

TEST_F(RuntimeTests, SixHundredSecondScheduleRunsInVirtualTimeInDeadlineOrder)
{
    const auto realStart = std::chrono::steady_clock::now();
    auto ticks = std::make_shared<std::vector<TimePoint>>();
    auto late = std::make_shared<std::optional<bool>>();
    TaskScope scope("test");
    scope.spawn("probe", everyFiveSeconds(ticks, 120));
    scope.spawn("late", sleepOnce(late, 599s));

    env.fastForwardBy(598s);
    EXPECT_EQ(ticks->size(), 119u);
    EXPECT_FALSE(late->has_value());

    env.fastForwardBy(2s);
    ASSERT_EQ(ticks->size(), 120u);
    EXPECT_EQ(ticks->back() - start_, 600s);
    for (std::size_t i = 0; i < ticks->size(); ++i)
        EXPECT_EQ((*ticks)[i] - start_, Seconds(5 * (i + 1)));
    EXPECT_EQ(late->value_or(false), true);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 1s);
}

TEST_F(RuntimeTests, CancelledSleepEndsEarlyAndReportsCancellation)
{
    auto result = std::make_shared<std::optional<bool>>();
    TaskScope scope("test");
    auto id = scope.spawn("sleeper", sleepOnce(result, 3600s));
    env.fastForwardBy(10s);
    EXPECT_TRUE(scope.isRunning(id));

    scope.cancel(id);
    env.runUntilIdle();
    EXPECT_EQ(result->value_or(true), false);
    EXPECT_FALSE(scope.isRunning(id));
    EXPECT_EQ(env.clock().pendingWaits(), 0u);
}

boost::asio::awaitable<void> sleepOnceOn(boost::asio::any_io_executor other, std::shared_ptr<std::optional<bool>> result,
                                         Duration duration)
{
    co_await runOn(std::move(other), sleepOnce(std::move(result), duration));
}

TEST_F(RuntimeTests, WorkRunOnAnotherExecutorHearsItsCallersCancellation)
{
    auto result = std::make_shared<std::optional<bool>>();
    TaskScope scope("test");
    auto id = scope.spawn("caller", sleepOnceOn(boost::asio::make_strand(env.runtime().backgroundExecutor()), result, 3600s));
    env.fastForwardBy(10s);
    ASSERT_TRUE(scope.isRunning(id));

    scope.cancel(id);
    env.settle();
    EXPECT_EQ(result->value_or(true), false);
    EXPECT_FALSE(scope.isRunning(id));
}

// A cancellation that arrives while the work is ending must not reach what the work has freed
// (sanitizer builds see it at once; here it shows as a crash now and then).
boost::asio::awaitable<void> nothingToDo() { co_return; }

boost::asio::awaitable<void> nothingToDoOn(boost::asio::any_io_executor other)
{
    co_await runOn(std::move(other), nothingToDo());
}

TEST_F(RuntimeTests, ACancellationRacingTheEndOfWorkOnAnotherExecutorIsHarmless)
{
    const auto strand = boost::asio::make_strand(env.runtime().backgroundExecutor());
    for (int i = 0; i < 200; ++i) {
        TaskScope scope("test");
        auto id = scope.spawn("caller", nothingToDoOn(strand));
        env.runUntilIdle();
        scope.cancel(id);
        env.settle();
        ASSERT_FALSE(scope.isRunning(id));
    }
}

boost::asio::awaitable<void> failing()
{
    co_await sleepFor(1s);
    throw std::runtime_error("disk full");
}

boost::asio::awaitable<void> waitsForever()
{
    co_await sleepFor(24h);
    co_await sleepFor(24h);
}

TEST_F(RuntimeTests, ScopeReportsEscapedExceptionsButNotCancellation)
{
    std::vector<std::string> reports;
    env.runtime().setFailureReporter(
        [&reports](std::string_view task, std::string_view what) { reports.push_back(std::string(task) + ": " + std::string(what)); });
    {
        TaskScope scope("Owner");
        scope.spawn("fails", failing());
        scope.spawn("forever", waitsForever());
        env.fastForwardBy(2s);
        EXPECT_EQ(scope.runningCount(), 1u);
        scope.close();
        EXPECT_EQ(scope.spawn("late", waitsForever()), 0u);
        env.runUntilIdle();
        EXPECT_EQ(scope.runningCount(), 0u);
    }
    EXPECT_EQ(reports, std::vector<std::string>{"Owner.fails: disk full"});
}

boost::asio::awaitable<void> closeOwnScope(TaskScope* scope, std::shared_ptr<bool> ran)
{
    *ran = true;
    scope->close();
    co_return;
}

// A task cancelled before it ever suspended must end quietly, not leave the executor's run with
// "Operation canceled".
TEST_F(RuntimeTests, ATaskCancelledBeforeItsFirstSuspensionEndsQuietly)
{
    std::vector<std::string> reports;
    env.runtime().setFailureReporter(
        [&reports](std::string_view task, std::string_view what) { reports.push_back(std::string(task) + ": " + std::string(what)); });
    for (const bool fromTheExecutor : {false, true}) {
        // The task closes its own scope and ends without suspending.
        TaskScope scope("self");
        auto ran = std::make_shared<bool>(false);
        const auto start = [&scope, ran] { scope.spawn("closes", closeOwnScope(&scope, ran)); };
        if (fromTheExecutor)
            boost::asio::post(env.runtime().mainExecutor(), start);
        else
            start();
        EXPECT_NO_THROW(env.runUntilIdle()) << fromTheExecutor;
        EXPECT_TRUE(*ran);
        EXPECT_EQ(scope.runningCount(), 0u);
    }
    {
        // Spawned from outside the executor and cancelled before the executor ran it.
        TaskScope scope("early");
        auto result = std::make_shared<std::optional<bool>>();
        scope.cancel(scope.spawn("never", sleepOnce(result, 1s)));
        EXPECT_NO_THROW(env.runUntilIdle());
        EXPECT_FALSE(result->has_value());
        EXPECT_EQ(scope.runningCount(), 0u);
    }
    EXPECT_EQ(reports, std::vector<std::string>{});
}

boost::asio::awaitable<void> joinThenMark(TaskScope& scope, std::shared_ptr<bool> joined)
{
    co_await scope.join();
    *joined = true;
}

TEST_F(RuntimeTests, JoinCompletesWhenTheLastTaskFinishes)
{
    TaskScope scope("test");
    TaskScope joiner("joiner");
    auto joined = std::make_shared<bool>(false);
    scope.spawn("short", sleepOnce(std::make_shared<std::optional<bool>>(), 5s));
    joiner.spawn("join", joinThenMark(scope, joined));
    env.fastForwardBy(4s);
    EXPECT_FALSE(*joined);
    env.fastForwardBy(1s);
    EXPECT_TRUE(*joined);
}

// A process-wide owner's scope made in a runtime that ended (an earlier test's) runs its next
// tasks on the current runtime; one still waiting when its runtime ended is not counted any more.
TEST_F(RuntimeTests, AScopeWhoseRuntimeEndedRunsItsNextTasksOnTheCurrentOne)
{
    std::optional<TaskScope> scope;
    {
        testing::RuntimeTestEnvironment ended;
        scope.emplace("process-wide");
        scope->spawn("left waiting", sleepOnce(std::make_shared<std::optional<bool>>(), 60s));
        ended.settle();
        EXPECT_EQ(scope->runningCount(), 1u);
    }
    auto slept = std::make_shared<std::optional<bool>>();
    EXPECT_NE(scope->spawn("next", sleepOnce(slept, 1s)), 0u);
    EXPECT_EQ(scope->runningCount(), 1u);
    env.fastForwardBy(1s);
    EXPECT_EQ(*slept, std::optional<bool>(true));
    EXPECT_EQ(scope->runningCount(), 0u);
}

// The process's end stops the workers while the runtime, and a process-wide owner's task waiting
// on its clock, live on: a task spawned after the stop (as something is let go) leaves the waiting
// one whole, and both still end on the clock.
TEST_F(RuntimeTests, ATaskWaitingAsTheWorkersStopStaysWholeWhenTheScopeSpawnsAgain)
{
    TaskScope scope("process-wide");
    auto waited = std::make_shared<std::optional<bool>>();
    scope.spawn("waiting", sleepOnce(waited, 60s));
    env.settle();
    env.runtime().shutdownWorkers();
    auto next = std::make_shared<std::optional<bool>>();
    EXPECT_NE(scope.spawn("after the stop", sleepOnce(next, 1s)), 0u);
    env.fastForwardBy(60s);
    EXPECT_EQ(*waited, std::optional<bool>(true));
    EXPECT_EQ(*next, std::optional<bool>(true));
    EXPECT_EQ(scope.runningCount(), 0u);
}

// A spawn after the workers stopped finds no end to follow on that runtime: once it is gone, the
// scope's next tasks run on the current one, not on the executor of the one that went.
TEST_F(RuntimeTests, AScopeThatSpawnedAfterItsRuntimesWorkersStoppedRunsItsNextTasksOnTheCurrentOne)
{
    std::optional<TaskScope> scope;
    {
        testing::RuntimeTestEnvironment ended;
        scope.emplace("process-wide");
        ended.runtime().shutdownWorkers();
        scope->spawn("after the stop", sleepOnce(std::make_shared<std::optional<bool>>(), 60s));
        ended.settle();
    }
    auto slept = std::make_shared<std::optional<bool>>();
    EXPECT_NE(scope->spawn("next", sleepOnce(slept, 1s)), 0u);
    EXPECT_EQ(scope->runningCount(), 1u);
    env.fastForwardBy(1s);
    EXPECT_EQ(*slept, std::optional<bool>(true));
    EXPECT_EQ(scope->runningCount(), 0u);
}

// A process-wide owner let go once the workers stopped, while the runtime lives on (the end of a
// test, or of main() before its runtime goes), still cancels what it runs: a task left waiting
// would keep what it holds (a socket) for as long as the process.
TEST_F(RuntimeTests, AScopeClosedOnceItsRuntimesWorkersStoppedStillCancelsItsTasks)
{
    auto scope = std::make_optional<TaskScope>("process-wide");
    auto slept = std::make_shared<std::optional<bool>>();
    scope->spawn("waiting", sleepOnce(slept, 60s));
    env.settle();
    env.runtime().shutdownWorkers();
    scope.reset();
    env.settle();
    EXPECT_EQ(*slept, std::optional<bool>(false)) << "the waiting task was cancelled at once";
}

// A process-wide owner released after its runtime went (a static, at the process's exit) closes
// its scope without reaching that runtime: the task left waiting went with it.
TEST_F(RuntimeTests, AScopeClosedAfterItsRuntimeWentReachesNothingOfIt)
{
    std::optional<TaskScope> scope;
    {
        testing::RuntimeTestEnvironment ended;
        scope.emplace("process-wide");
        scope->spawn("left waiting", sleepOnce(std::make_shared<std::optional<bool>>(), 60s));
        ended.settle();
        ASSERT_EQ(scope->runningCount(), 1u);
    }
    scope->close();
    EXPECT_TRUE(scope->isClosed());
    scope.reset();
}

// What a recorder's closing task holds (a socket) cancels itself on the network as it goes.
struct PostsWhenDestroyed {
    boost::asio::any_io_executor network;
    boost::asio::any_io_executor pool;
    std::shared_ptr<int> token;
    ~PostsWhenDestroyed()
    {
        boost::asio::post(network, [token = token] {});
        boost::asio::post(pool, [token = token] {});
    }
};

TEST_F(RuntimeTests, AHandlerLeftOnTheMainContextAtTheEndMayStillPostToTheNetworkAndThePool)
{
    auto token = std::make_shared<int>(0);
    {
        Runtime ended(std::make_shared<VirtualClock>(), 1);
        // Braced in place: a moved-from temporary would post on empty executors when it goes.
        std::shared_ptr<PostsWhenDestroyed> poster(
            new PostsWhenDestroyed{ended.networkExecutor(), ended.backgroundExecutor(), token});
        boost::asio::post(ended.mainExecutor(), [poster] {});
        ended.shutdownWorkers();
    }
    EXPECT_EQ(token.use_count(), 1);
}

// The end waits for kept work (a backup's blocks) behind a busy pool only so long: held past the
// bound, the pool is stopped and the work dropped, so a stuck disk cannot hold the quit.
TEST_F(RuntimeTests, TheEndWaitsForKeptWorkWithinItsBound)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds busy;
        int runs;
    };
    const std::vector<Case> cases{{"a pool busy within the bound", 100ms, 5}, {"a pool busy past it", 900ms, 0}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::atomic<int> ran{0};
        {
            Runtime ended(std::make_shared<VirtualClock>(), 1);
            ended.setKeptWorkBound(400ms);
            boost::asio::post(ended.backgroundExecutor(), [busy = row.busy] { std::this_thread::sleep_for(busy); });
            for (int task = 0; task < 5; ++task)
                boost::asio::post(ended.backgroundExecutor(), [&ran, kept = ended.keepUntilDone()] { ran += 1; });
            ended.shutdownWorkers();
        }
        EXPECT_EQ(ran.load(), row.runs);
    }
}

boost::asio::awaitable<void> awaitsTheNetwork(boost::asio::any_io_executor network, std::shared_ptr<int> token)
{
    co_await runOn(network, []() -> boost::asio::awaitable<void> { co_return; });
    *token += 1;
}

// The reverse way: the work's handler, left on the network context, holds its caller on the main
// context and hands it back there as it is destroyed.
TEST_F(RuntimeTests, ATaskAwaitingTheNetworkAsTheRuntimeEndsGoesWithBothContexts)
{
    auto token = std::make_shared<int>(0);
    {
        Runtime ended(std::make_shared<VirtualClock>(), 1);
        ended.shutdownWorkers();
        boost::asio::co_spawn(ended.mainExecutor(), awaitsTheNetwork(ended.networkExecutor(), token), boost::asio::detached);
        ended.mainContext().poll();
    }
    EXPECT_EQ(*token, 0);
    EXPECT_EQ(token.use_count(), 1);
}

boost::asio::awaitable<void> consume(AsyncStream<int> stream, std::shared_ptr<std::vector<int>> got)
{
    while (auto value = co_await stream.next())
        got->push_back(*value);
}

TEST_F(RuntimeTests, StreamDeliversAcrossThreadsAndConsumerCancellationStopsProducer)
{
    auto [stream, producer] = AsyncStream<int>::make();
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    producer->onTermination([stopped] { stopped->store(true); });
    auto got = std::make_shared<std::vector<int>>();
    TaskScope scope("test");
    auto id = scope.spawn("consume", consume(std::move(stream), got));

    std::thread([producer = producer] {
        for (int i = 0; i < 3; ++i)
            producer->yield(i);
    }).join();
    ASSERT_TRUE(env.runUntil([&] { return got->size() == 3; }));
    EXPECT_EQ(*got, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(stopped->load());

    scope.cancel(id);
    env.runUntilIdle();
    EXPECT_TRUE(stopped->load());
    EXPECT_TRUE(producer->isTerminated());
    producer->yield(99);
    env.runUntilIdle();
    EXPECT_EQ(got->size(), 3u);
}

boost::asio::awaitable<void> produce(std::shared_ptr<AsyncStream<int>::Continuation> producer, int count,
                                     std::shared_ptr<int> sent)
{
    for (int i = 1; i <= count; ++i) {
        if (!co_await producer->send(i))
            co_return;
        ++*sent;
    }
    producer->finish();
}

TEST_F(RuntimeTests, AStreamIsBoundedByItsStatedPolicy)
{
    // With no reader yet, five values meet a buffer of three.
    struct Case {
        StreamOverflow overflow;
        std::vector<int> read;
    };
    for (const auto& [overflow, read] :
         {Case{StreamOverflow::dropOldest, {3, 4, 5}}, Case{StreamOverflow::dropNewest, {1, 2, 3}}}) {
        auto [stream, producer] = AsyncStream<int>::make({.capacity = 3, .overflow = overflow});
        for (int i = 1; i <= 5; ++i)
            producer->yield(i);
        producer->finish();
        auto got = std::make_shared<std::vector<int>>();
        TaskScope scope("test");
        scope.spawn("consume", consume(std::move(stream), got));
        env.runUntilIdle();
        EXPECT_EQ(*got, read);
    }

    // A producer that must lose nothing waits for room instead, and goes on as the reader reads.
    auto [stream, producer] = AsyncStream<int>::make({.capacity = 3, .overflow = StreamOverflow::suspendProducer});
    auto sent = std::make_shared<int>(0);
    TaskScope scope("test");
    scope.spawn("produce", produce(producer, 5, sent));
    env.runUntilIdle();
    EXPECT_EQ(*sent, 3) << "the fourth waits for a reader";
    auto got = std::make_shared<std::vector<int>>();
    scope.spawn("consume", consume(std::move(stream), got));
    env.runUntilIdle();
    EXPECT_EQ(*got, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(*sent, 5);

    // A producer waiting for room is let go when the reader leaves.
    auto [abandoned, waiting] = AsyncStream<int>::make({.capacity = 1, .overflow = StreamOverflow::suspendProducer});
    auto sentBeforeLeaving = std::make_shared<int>(0);
    scope.spawn("produce", produce(waiting, 3, sentBeforeLeaving));
    env.runUntilIdle();
    EXPECT_EQ(scope.runningCount(), 1u);
    abandoned.terminate();
    env.runUntilIdle();
    EXPECT_EQ(*sentBeforeLeaving, 1);
    EXPECT_EQ(scope.runningCount(), 0u);
}

TEST_F(RuntimeTests, BufferedValuesAreTakenWithoutWaitingAndFreeTheProducer)
{
    auto [stream, producer] = AsyncStream<int>::make({.capacity = 2, .overflow = StreamOverflow::suspendProducer});
    auto sent = std::make_shared<int>(0);
    TaskScope scope("test");
    scope.spawn("produce", produce(producer, 3, sent));
    env.runUntilIdle();
    ASSERT_EQ(*sent, 2);

    EXPECT_EQ(stream.tryNext(), 1);
    env.runUntilIdle();
    EXPECT_EQ(*sent, 3) << "taking a value makes room for the waiting producer";
    EXPECT_EQ(stream.tryNext(), 2);
    EXPECT_EQ(stream.tryNext(), 3);
    EXPECT_EQ(stream.tryNext(), std::nullopt) << "an ended, drained stream has nothing to hand over";
}

TEST_F(RuntimeTests, StreamEndsWithProducerFinishAndRethrowsFailure)
{
    auto [stream, producer] = AsyncStream<int>::make();
    producer->yield(7);
    producer->fail(std::make_exception_ptr(std::runtime_error("connection dropped")));
    auto got = std::make_shared<std::vector<int>>();
    std::vector<std::string> reports;
    env.runtime().setFailureReporter([&](std::string_view, std::string_view what) { reports.emplace_back(what); });
    TaskScope scope("test");
    scope.spawn("consume", consume(std::move(stream), got));
    env.runUntilIdle();
    EXPECT_EQ(*got, std::vector<int>{7});
    EXPECT_EQ(reports, std::vector<std::string>{"connection dropped"});

    bool toldLate = false;
    producer->onTermination([&toldLate] { toldLate = true; });
    EXPECT_TRUE(toldLate) << "a handler set after the end runs at once";
}

TEST_F(RuntimeTests, HeldValuesWaitForTheProducersWordAndArriveInOrderBeforeTheEnd)
{
    using Producer = AsyncStream<int>::Continuation;
    struct Case {
        const char* handOver;
        std::function<void(Producer&)> act;
        std::vector<int> read;
        bool ended;
        std::vector<std::string> reports;
    };
    const std::vector<Case> cases = {
        {"yield", [](Producer& p) { p.yield(3); }, {1, 2, 3}, false, {}},
        {"flush", [](Producer& p) { p.flush(); }, {1, 2}, false, {}},
        {"finish", [](Producer& p) { p.finish(); }, {1, 2}, true, {}},
        {"fail", [](Producer& p) { p.fail(std::make_exception_ptr(std::runtime_error("dropped"))); }, {1, 2}, true,
         {"dropped"}},
        {"room", [](Producer& p) { (void)p.room(); }, {1, 2}, false, {}},
    };
    for (const auto& [handOver, act, read, ended, reports] : cases) {
        SCOPED_TRACE(handOver);
        std::vector<std::string> reported;
        env.runtime().setFailureReporter([&](std::string_view, std::string_view what) { reported.emplace_back(what); });
        auto [stream, producer] = AsyncStream<int>::make();
        auto got = std::make_shared<std::vector<int>>();
        TaskScope scope("test");
        scope.spawn("consume", consume(std::move(stream), got));
        env.runUntilIdle();
        producer->flush();
        env.runUntilIdle();
        EXPECT_EQ(scope.runningCount(), 1u) << "a flush with nothing held is no end";

        producer->hold(1);
        producer->hold(2);
        env.runUntilIdle();
        EXPECT_TRUE(got->empty()) << "a waiting consumer sleeps on while values are held";
        act(*producer);
        env.runUntilIdle();
        EXPECT_EQ(*got, read);
        EXPECT_EQ(scope.runningCount(), ended ? 0u : 1u);
        EXPECT_EQ(reported, reports);
    }

    // A consumer that comes by takes held values without a word from the producer.
    auto [stream, producer] = AsyncStream<int>::make();
    producer->hold(1);
    EXPECT_EQ(stream.tryNext(), 1);
}

boost::asio::awaitable<void> holdEach(std::shared_ptr<AsyncStream<int>::Continuation> producer, int count,
                                      std::shared_ptr<int> held)
{
    for (int i = 1; i <= count; ++i) {
        co_await producer->room();
        if (producer->isTerminated())
            co_return;
        producer->hold(i);
        ++*held;
    }
    producer->finish();
}

TEST_F(RuntimeTests, HeldValuesCountAgainstTheBoundAndAProducerWaitingForRoomHandsThemOver)
{
    for (const bool readerWaitsFirst : {false, true}) {
        SCOPED_TRACE(readerWaitsFirst ? "a reader already waits" : "no reader yet");
        auto [stream, producer] = AsyncStream<int>::make({.capacity = 2, .overflow = StreamOverflow::suspendProducer});
        auto got = std::make_shared<std::vector<int>>();
        auto held = std::make_shared<int>(0);
        TaskScope scope("test");
        if (readerWaitsFirst) {
            scope.spawn("consume", consume(std::move(stream), got));
            env.runUntilIdle();
        }
        scope.spawn("produce", holdEach(producer, 5, held));
        env.runUntilIdle();
        if (!readerWaitsFirst) {
            EXPECT_EQ(*held, 2) << "held values fill the bound, and the producer waits";
            scope.spawn("consume", consume(std::move(stream), got));
            env.runUntilIdle();
        }
        EXPECT_EQ(*got, (std::vector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(scope.runningCount(), 0u);
    }
}

TEST_F(RuntimeTests, AConsumerThatGivesUpWhileValuesAreHeldStopsTheProducer)
{
    auto [stream, producer] = AsyncStream<int>::make();
    auto stopped = std::make_shared<bool>(false);
    producer->onTermination([stopped] { *stopped = true; });
    auto got = std::make_shared<std::vector<int>>();
    TaskScope scope("test");
    auto id = scope.spawn("consume", consume(std::move(stream), got));
    env.runUntilIdle();
    producer->hold(1);
    scope.cancel(id);
    env.runUntilIdle();
    EXPECT_TRUE(*stopped);
    EXPECT_TRUE(producer->isTerminated());
    producer->hold(2);
    producer->flush();
    env.runUntilIdle();
    EXPECT_TRUE(got->empty());
    EXPECT_EQ(scope.runningCount(), 0u);
}

TEST_F(RuntimeTests, BlockingLatchBoundIsMeasuredOnTheClock)
{
    BlockingLatch opened;
    std::thread opener([&] { opened.open(); });
    EXPECT_TRUE(opened.waitFor(env.clock(), 5s));
    opener.join();

    BlockingLatch never;
    const auto realStart = std::chrono::steady_clock::now();
    env.whileBlocked(6s, [&] { EXPECT_FALSE(never.waitFor(env.clock(), 5s)); });
    EXPECT_EQ(elapsed(), 5s) << "the bound is a deadline of its own on the clock";
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 2s);
}

// A driver's clock hand lets only a bounded blocking wait of the main thread pass: time moves to the
// bound of a wait nothing ends, not at all for one another thread ends, nor for work that does not block.
TEST_F(RuntimeTests, BoundedWaitsEndInVirtualTimeOnlyWhileTheMainThreadBlocks)
{
    BlockingLatch never;
    env.withBoundedWaitsEnding([&] { EXPECT_FALSE(never.waitFor(env.clock(), 5s)); });
    EXPECT_EQ(elapsed(), 5s);

    // Held by the opener too: its open may still be notifying when the wait returns.
    auto opened = std::make_shared<BlockingLatch>();
    env.withBoundedWaitsEnding([&] {
        boost::asio::post(env.runtime().networkExecutor(), [opened] { opened->open(); });
        EXPECT_TRUE(opened->waitFor(env.clock(), 5s));
    });
    EXPECT_EQ(elapsed(), 5s) << "an answer in time moves no time";

    auto slept = std::make_shared<std::optional<bool>>();
    TaskScope scope("test");
    scope.spawn("sleeper", sleepOnce(slept, 1s));
    env.withBoundedWaitsEnding([&] { env.runUntilIdle(); });
    EXPECT_EQ(elapsed(), 5s) << "a pending timer is not a blocked wait";
    EXPECT_FALSE(slept->has_value());
    env.fastForwardBy(1s);
    EXPECT_TRUE(slept->has_value());
}

// However long a wait is, its deadline lies ahead of now: the clock's arithmetic saturates rather
// than wrapping into the past, so a sleep or a bounded blocking wait of any length still waits.
TEST_F(RuntimeTests, AWaitOfAnyLengthStillWaits)
{
    for (const Duration wait : {Duration(Seconds(9'223'372'036)), Duration::max() - Duration(1h), Duration::max()}) {
        SCOPED_TRACE(wait.count());
        auto slept = std::make_shared<std::optional<bool>>();
        TaskScope scope("test");
        const auto id = scope.spawn("sleeper", sleepOnce(slept, wait));
        env.fastForwardBy(24h);
        EXPECT_FALSE(slept->has_value()) << "a sleep of that length has not ended within a day";
        scope.cancel(id);
        env.runUntilIdle();

        BlockingLatch latch;
        std::atomic<bool> returned{false};
        std::optional<bool> opened;
        std::thread waiter([&] {
            opened = latch.waitFor(env.clock(), wait);
            returned = true;
        });
        // Opened only once the waiter is on the clock, or after it has already given up.
        EXPECT_TRUE(env.runUntil([&] { return returned || env.clock().pendingWaits() > 0; }));
        latch.open();
        waiter.join();
        EXPECT_EQ(opened, true) << "the bound is not already past";
    }
    // One that far back is simply due.
    auto slept = std::make_shared<std::optional<bool>>();
    TaskScope scope("test");
    scope.spawn("sleeper", sleepOnce(slept, Duration::min()));
    env.fastForwardBy(0s);
    EXPECT_EQ(*slept, true);
}

boost::asio::awaitable<void> holdWhileSleeping(std::shared_ptr<int> /*held*/, Duration duration)
{
    co_await sleepFor(duration);
}

TEST(RuntimeTestEnvironmentTests, CoroutineStillWaitingOnTheClockGoesWithTheEnvironment)
{
    auto held = std::make_shared<int>(0);
    {
        testing::RuntimeTestEnvironment env;
        boost::asio::co_spawn(env.runtime().mainExecutor(), holdWhileSleeping(held, 24h), boost::asio::detached);
        env.runUntilIdle();
        EXPECT_EQ(held.use_count(), 2);
    }
    EXPECT_EQ(held.use_count(), 1);
}

TEST(ObservableTests, SubscribersSeeCurrentValueAndRealChangesUntilTheyUnsubscribe)
{
    Observable<int> value(1);
    std::vector<int> seen;
    auto token = value.subscribe([&](const int& v) { seen.push_back(v); });
    value.set(1);
    value.set(2);
    token.cancel();
    value.set(3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(ObservableTests, AnInPlaceChangeIsPublishedOnlyWhenItSaysItChangedAndTheVersionCountsWhatWasPublished)
{
    Observable<std::vector<int>> value({1});
    std::vector<std::vector<int>> seen;
    auto token = value.subscribeToChanges([&](const std::vector<int>& v) { seen.push_back(v); });
    value.update([](std::vector<int>& v) {
        v.push_back(2);
        return true;
    });
    value.update([](std::vector<int>&) { return false; });
    value.set({1, 2});
    value.setAndPublish({1, 2});
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 2}, {1, 2}}));
    EXPECT_EQ(value.version(), 2u);
}

TEST(EventSubjectTests, SubscriberRemovedDuringDeliveryIsNotCalled)
{
    EventSubject<std::string> subject;
    std::vector<std::string> calls;
    Subscription second;
    auto first = subject.subscribe([&](const std::string& e) {
        calls.push_back("first " + e);
        second.cancel();
    });
    second = subject.subscribe([&](const std::string& e) { calls.push_back("second " + e); });
    subject.send("a");
    subject.send("b");
    EXPECT_EQ(calls, (std::vector<std::string>{"first a", "first b"}));
}

TEST(EventSubjectTests, SubscriberMayDestroyTheSubjectDuringDelivery)
{
    auto subject = std::make_unique<EventSubject<int>>();
    std::vector<int> calls;
    Subscription closing = subject->subscribe([&](const int& e) {
        calls.push_back(e);
        subject.reset();
    });
    Subscription later = subject->subscribe([&](const int& e) { calls.push_back(e + 1); });
    subject->send(1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST_F(RuntimeTests, SingleSequenceObjectsFailAtOnceOffTheirSequence)
{
    EXPECT_THROW(TaskScope("pool", env.runtime().backgroundExecutor()), std::logic_error);

    TaskScope scope("test");
    EventSubject<int> subject;
    Observable<int> value(1);
    auto heard = subject.subscribe([](const int&) {});
    auto seen = value.subscribe([](const int&) {});
    int refused = 0;
    std::thread([&] {
        const std::vector<std::function<void()>> uses{
            [&] { scope.close(); },
            [&] { subject.send(1); },
            [&] { value.set(2); },
        };
        for (const auto& use : uses) {
            try {
                use();
            } catch (const std::logic_error&) {
                ++refused;
            }
        }
    }).join();
    EXPECT_EQ(refused, 3);
    EXPECT_EQ(value.get(), 1);
    EXPECT_FALSE(scope.isClosed());
}

} // namespace
} // namespace nuvlo::runtime
