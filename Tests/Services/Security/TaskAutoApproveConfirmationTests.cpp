// The page-side confirmation of a risky auto-approve switch: the broker's waiting questions, and
// the result a page hears for each way the switch can end against the stand-in backend.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "Platform/JSON/Coding.h"
#include "Services/Security/TaskAutoApproveBridgeResult.h"
#include "Services/Security/TaskAutoApproveConfirmationBroker.h"
#include "Services/Settings/SettingsAPITest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAutoApprovePath = "/api/v1/agent-tasks/auto-approve/root-1";

class TaskAutoApproveConfirmationTests : public SettingsAPITest {
protected:
    TaskAutoApproveConfirmationTests() { markBackendAvailable(); }

    // Starts a question; its answer lands in the returned slot.
    std::shared_ptr<std::optional<bool>> ask(const std::string& requestId)
    {
        auto answer = std::make_shared<std::optional<bool>>();
        boost::asio::co_spawn(
            env.runtime().mainExecutor(),
            [](std::weak_ptr<TaskAutoApproveConfirmationBroker> weak, std::string id,
               std::shared_ptr<std::optional<bool>> slot) -> boost::asio::awaitable<void> {
                // The page's view owns the broker; a waiting question does not keep it.
                auto prompt = ExecutionApprovalRiskPrompt{"T", "M"};
                auto asking = weak.lock()->confirm(std::move(id), std::move(prompt));
                *slot = co_await std::move(asking);
            }(broker, requestId, answer),
            boost::asio::detached);
        env.runUntilIdle();
        return answer;
    }

    // The page's answer to each question, if any.
    std::function<void(const std::string&)> onPresented;
    std::vector<std::pair<std::string, ExecutionApprovalRiskPrompt>> presented;
    std::shared_ptr<TaskAutoApproveConfirmationBroker> broker = std::make_shared<TaskAutoApproveConfirmationBroker>(
        [this](const std::string& id, const ExecutionApprovalRiskPrompt& prompt) {
            presented.emplace_back(id, prompt);
            if (onPresented)
                onPresented(id);
        },
        300s);
};

TEST_F(TaskAutoApproveConfirmationTests, QuestionsWaitUntilAnsweredReplacedTimedOutOrDenied)
{
    auto first = ask("r1");
    auto second = ask("r1");
    EXPECT_EQ(*first, false) << "asking the same id again declines the earlier question at once";
    EXPECT_FALSE(second->has_value());
    EXPECT_FALSE(broker->resolve("unknown", true));

    env.fastForwardBy(10s);
    EXPECT_TRUE(broker->resolve("r1", true));
    env.runUntilIdle();
    EXPECT_EQ(*second, true);
    EXPECT_FALSE(broker->resolve("r1", false)) << "answered once";

    auto later = ask("r1");
    env.fastForwardBy(291s);
    EXPECT_FALSE(later->has_value()) << "the first questions' timers find a later question and leave it";
    env.fastForwardBy(9s);
    EXPECT_EQ(*later, false) << "its own time-out declines it";

    auto a = ask("a"), b = ask("b"), c = ask("c");
    EXPECT_EQ(broker->waitingCount(), 3u);
    broker->denyAll();
    EXPECT_EQ(broker->waitingCount(), 0u);
    env.runUntilIdle();
    for (const auto& answer : {a, b, c})
        EXPECT_EQ(*answer, false);
    ASSERT_EQ(presented.size(), 6u);
    EXPECT_EQ(presented[0].second, (ExecutionApprovalRiskPrompt{"T", "M"}));

    auto orphan = ask("d");
    broker.reset();
    env.runUntilIdle();
    EXPECT_EQ(*orphan, false) << "a broker that goes away declines what waits";
}

TEST_F(TaskAutoApproveConfirmationTests, SwitchResultsFollowThePagesAnswer)
{
    const auto riskDemand = ScriptedAnswer::json(428, R"({"detail":{"code":"risk_confirmation_required","title":"T","message":"M"}})");
    auto confirm = [weak = std::weak_ptr(broker)](ExecutionApprovalRiskPrompt prompt) -> boost::asio::awaitable<bool> {
        auto broker = weak.lock();
        if (!broker)
            co_return false;
        auto asking = broker->confirm(std::string("switch-1"), std::move(prompt));
        co_return co_await std::move(asking);
    };
    auto switched = [&] {
        return run(TaskAutoApproveBridgeResult::requested(client(), "switch-1", "root-1", true, confirm)).value();
    };
    const auto declined = TaskAutoApproveBridgeResult{"switch-1", "root-1", TaskAutoApproveBridgeResult::Status::declined,
                                                      false, 0, std::nullopt};

    backend->script("POST", kAutoApprovePath, {riskDemand});
    onPresented = [&](const std::string& id) { broker->resolve(id, false); };
    const auto refused = switched();
    EXPECT_EQ(refused, declined);
    EXPECT_EQ(json::write(refused.jsonObject()),
              R"({"requestId":"switch-1","rootTaskId":"root-1","status":"declined","enabled":false,"approvedWaiting":0})");

    backend->script("POST", kAutoApprovePath, {riskDemand});
    onPresented = {};
    const auto begin = env.clock().now();
    EXPECT_EQ(switched(), declined);
    EXPECT_EQ(env.clock().now() - begin, 300s) << "unanswered, the question times out";

    backend->script("POST", kAutoApprovePath, {riskDemand, ScriptedAnswer::json(200, R"({"enabled":true,"approved_waiting":2})")});
    onPresented = [&](const std::string& id) { broker->resolve(id, true); };
    EXPECT_EQ(json::write(switched().jsonObject()),
              R"({"requestId":"switch-1","rootTaskId":"root-1","status":"applied","enabled":true,"approvedWaiting":2})");
    const auto sent = requestsTo(kAutoApprovePath);
    ASSERT_EQ(sent.size(), 4u) << "three first sends and one confirmed resend";
    EXPECT_EQ(sent[3].headers.get("X-Nuvlo-Risk-Confirmed"), "true");
    EXPECT_FALSE(sent[2].headers.contains("X-Nuvlo-Risk-Confirmed"));
    EXPECT_EQ(presented.size(), 3u);

    backend->script("POST", kAutoApprovePath, {ScriptedAnswer::json(500, R"({"detail":"Boom"})")});
    const auto failed = switched();
    EXPECT_EQ(failed.status, TaskAutoApproveBridgeResult::Status::failed);
    EXPECT_EQ(json::write(failed.jsonObject()),
              R"({"requestId":"switch-1","rootTaskId":"root-1","status":"failed","enabled":false,"approvedWaiting":0,)"
              R"("message":"Auto-approve could not be changed."})");
}

} // namespace
} // namespace nuvlo::testing
