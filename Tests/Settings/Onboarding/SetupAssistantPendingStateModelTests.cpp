// The pending setup state against the stand-in: what each answer of the state request publishes,
// the 4 s time-out in virtual time, and when the dismissal of the reminder counts.
#include <gtest/gtest.h>

#include "Settings/Onboarding/SetupAssistantPendingStateModel.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class SetupAssistantPendingStateModelTest : public BackendClientTest {
protected:
    SetupAssistantPendingStateModelTest() { run(client().updatePortAndCheckStatus()).value(); }

    void answer(ScriptedAnswer scripted) { backend->script("GET", "/setup-assistant/state", {std::move(scripted)}); }
    void load() { run(model.loadFromBackend(client())).value(); }
    std::vector<bool> flags() const
    {
        return {model.pendingSetupAssistant.get(), model.reminderDismissed.get(), model.setupCompleted.get()};
    }

    SetupAssistantPendingStateModel model;
};

TEST_F(SetupAssistantPendingStateModelTest, AStateAnswerPublishesItsFlagsWithAbsentOnesFalse)
{
    struct Case {
        const char* body;
        std::vector<bool> flags;
    };
    for (const auto& c : std::vector<Case>{{R"({"state":{"pending_setup_assistant":true}})", {true, false, false}},
                                           {R"({"state":{}})", {false, false, false}},
                                           {R"({"state":{"reminder_dismissed":true,"completed":true,"x":1}})", {false, true, true}},
                                           {R"({"state":{"pending_setup_assistant":null}})", {false, false, false}}}) {
        answer(ScriptedAnswer::json(200, c.body));
        load();
        EXPECT_EQ(flags(), c.flags) << c.body;
        EXPECT_EQ(model.lastLoadError.get(), std::nullopt) << c.body;
        EXPECT_FALSE(model.isLoading.get());
    }
}

TEST_F(SetupAssistantPendingStateModelTest, AFailedLoadTellsWhyAndKeepsTheFlags)
{
    answer(ScriptedAnswer::json(200, R"({"state":{"pending_setup_assistant":true}})"));
    load();
    struct Case {
        ScriptedAnswer answer;
        // None: any text.
        std::optional<std::string> error;
    };
    for (auto& c : std::vector<Case>{{ScriptedAnswer::json(500, "{}"), "Setup-assistant state request failed."},
                                     {ScriptedAnswer::json(200, R"({"pending_setup_assistant":true})"), std::nullopt},
                                     {ScriptedAnswer::json(200, R"({"state":{"completed":"yes"}})"), std::nullopt}}) {
        answer(c.answer);
        load();
        ASSERT_TRUE(model.lastLoadError.get());
        if (c.error) {
            EXPECT_EQ(*model.lastLoadError.get(), *c.error);
        }
        EXPECT_EQ(flags(), (std::vector<bool>{true, false, false}));
    }
    // The next good load clears the error.
    answer(ScriptedAnswer::json(200, R"({"state":{}})"));
    load();
    EXPECT_EQ(model.lastLoadError.get(), std::nullopt);
}

TEST_F(SetupAssistantPendingStateModelTest, AHangingBackendTimesOutAfterFourSecondsWhileLoading)
{
    answer(ScriptedAnswer::hanging());
    std::vector<std::pair<runtime::Duration, bool>> loading;
    const auto subscription = model.isLoading.subscribeToChanges(
        [&, start = env.clock().now()](bool value) { loading.emplace_back(env.clock().now() - start, value); });
    run(model.loadFromBackend(client())).value();
    ASSERT_EQ(loading.size(), 2u);
    EXPECT_TRUE(loading[0].second);
    EXPECT_FALSE(loading[1].second);
    EXPECT_GE(loading[1].first, 4s);
    EXPECT_LT(loading[1].first, 5s);
    EXPECT_EQ(model.lastLoadError.get(), std::optional<std::string>("The request timed out."));
}

TEST_F(SetupAssistantPendingStateModelTest, OnlyAnAcceptedDismissalCountsAndItSendsAnEmptyObject)
{
    backend->script("POST", "/setup-assistant/state/dismiss-reminder", {ScriptedAnswer::json(404, "{}")});
    run(model.dismissReminder(client())).value();
    EXPECT_FALSE(model.reminderDismissed.get());
    backend->script("POST", "/setup-assistant/state/dismiss-reminder", {ScriptedAnswer::json(204, "")});
    run(model.dismissReminder(client())).value();
    EXPECT_TRUE(model.reminderDismissed.get());
    const auto sent = requestsTo("/setup-assistant/state/dismiss-reminder");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].body, "{}");
    EXPECT_FALSE(model.isLoading.get());
}

} // namespace
} // namespace nuvlo::testing
