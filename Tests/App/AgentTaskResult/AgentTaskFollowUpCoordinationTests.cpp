#include <gtest/gtest.h>

#include "App/AgentTaskResult/AgentTaskFollowUpCaptureLease.h"
#include "App/AgentTaskResult/AgentTaskFollowUpFocusRegistry.h"
#include "App/AgentTaskResult/AgentTaskValidationRunFocusState.h"

namespace nuvlo::testing {
namespace {

TEST(AgentTaskFollowUpCaptureLease, OnlyAFreeLeaseIsTakenAndOnlyItsHolderFreesIt)
{
    AgentTaskFollowUpCaptureLease lease;
    int completed = 0;
    EXPECT_TRUE(lease.acquire("a", [&] { ++completed; }, [] {}));
    EXPECT_FALSE(lease.acquire("a", [&] { completed += 10; }, [] {}));
    EXPECT_FALSE(lease.acquire("b", [&] { completed += 100; }, [] {}));
    lease.release("b");
    ASSERT_EQ(lease.ownerID, "a");
    lease.completeAction();
    EXPECT_EQ(completed, 1);
    lease.release("a");
    EXPECT_FALSE(lease.ownerID);
    EXPECT_FALSE(lease.completeAction);
    EXPECT_FALSE(lease.cancelAction);
}

TEST(AgentTaskFollowUpFocusRegistry, TheKeyOwnerDecidesAloneElseTheFirstProbeThatAnswers)
{
    struct Owner {
        std::string id;
        std::optional<std::string> taskId;
        bool supportsFollowUp;
        bool isProcessing;
        std::optional<bool> probe;
    };
    struct Case {
        const char* name;
        std::vector<Owner> owners;
        std::optional<std::string> keyOwner;
        std::vector<std::string> started;
    };
    const std::vector<Case> cases = {
        {"key owner finished", {{"w", "t1", true, false, std::nullopt}}, "w", {"t1"}},
        {"key owner still processing, probe true elsewhere",
         {{"w", "t1", true, true, std::nullopt}, {"e", "t2", true, false, true}}, "w", {}},
        {"unregistered key owner: probed", {{"e", "t2", true, false, true}}, "gone", {"t2"}},
        {"no follow-up support", {{"w", "t1", false, false, std::nullopt}}, "w", {}},
        {"empty task id", {{"w", "", true, false, std::nullopt}}, "w", {}},
        {"no task id", {{"w", std::nullopt, true, false, std::nullopt}}, "w", {}},
        {"no key owner, probe false", {{"e", "t2", true, false, false}}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AgentTaskFollowUpFocusRegistry registry;
        std::vector<std::string> started;
        for (const auto& owner : c.owners) {
            registry.registerOwner(owner.id, [&](const std::string& id) { started.push_back(id); });
            registry.updateStatus(owner.id, owner.taskId, owner.supportsFollowUp, owner.isProcessing);
            if (owner.probe)
                registry.setHostWindowKeyProbe(owner.id, [answer = *owner.probe] { return answer; });
        }
        if (c.keyOwner) {
            registry.claimFocus(*c.keyOwner);
            registry.keyOwnerID = c.keyOwner;
        }
        EXPECT_EQ(registry.startFocusedFollowUp(), !c.started.empty());
        EXPECT_EQ(started, c.started);
    }
}

TEST(AgentTaskFollowUpFocusRegistry, FocusFollowsTheRegisteredWindows)
{
    AgentTaskFollowUpFocusRegistry registry;
    registry.claimFocus("stranger");
    EXPECT_FALSE(registry.keyOwnerID);
    registry.registerOwner("w", [](const std::string&) {});
    registry.claimFocus("w");
    registry.resignFocus("other");
    EXPECT_EQ(registry.keyOwnerID, "w");
    registry.unregisterOwner("w");
    EXPECT_FALSE(registry.keyOwnerID);
    EXPECT_TRUE(registry.owners.empty());
}

boost::json::object focusReport()
{
    return {{"requestId", "q"},
            {"rootTaskId", "root"},
            {"runId", "run"},
            {"requestText", "ask"},
            {"resultText", "answer"},
            {"documentPaths", boost::json::array{}},
            {"artifactIds", boost::json::array{"a"}},
            {"previewArtifactId", nullptr},
            {"isOverviewOpen", true}};
}

TEST(AgentTaskValidationRunFocusState, EveryFieldKeepsItsRule)
{
    struct Case {
        const char* name;
        std::function<void(boost::json::object&)> change;
        bool accepted;
    };
    boost::json::array tooMany;
    for (int i = 0; i < 129; ++i)
        tooMany.emplace_back("p");
    const std::vector<Case> cases = {
        {"as reported", [](auto&) {}, true},
        {"no preview key", [](auto& o) { o.erase("previewArtifactId"); }, false},
        {"empty preview id", [](auto& o) { o["previewArtifactId"] = ""; }, false},
        {"a preview id", [](auto& o) { o["previewArtifactId"] = "p1"; }, true},
        {"129 paths", [&](auto& o) { o["documentPaths"] = tooMany; }, false},
        {"a number among paths", [](auto& o) { o["documentPaths"] = boost::json::array{"a", 1}; }, false},
        {"longest request text", [](auto& o) { o["requestText"] = std::string(65536, 'x'); }, true},
        {"too long request text", [](auto& o) { o["requestText"] = std::string(65537, 'x'); }, false},
        {"empty result text", [](auto& o) { o["resultText"] = ""; }, false},
        {"overview as a number", [](auto& o) { o["isOverviewOpen"] = 1; }, false},
        {"161-character id", [](auto& o) { o["runId"] = std::string(161, 'r'); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto body = focusReport();
        c.change(body);
        EXPECT_EQ(AgentTaskValidationRunFocusState::fromBridgePayload(body).has_value(), c.accepted);
    }
    auto body = focusReport();
    body["previewArtifactId"] = "p1";
    const auto state = AgentTaskValidationRunFocusState::fromBridgePayload(body);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->jsonObject().at("previewArtifactId"), "p1");
    EXPECT_FALSE(AgentTaskValidationRunFocusState::fromBridgePayload(focusReport())->jsonObject().contains("previewArtifactId"));
}

} // namespace
} // namespace nuvlo::testing
