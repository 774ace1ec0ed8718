#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/Onboarding/OnboardingEvaluator.h"
#include "App/Runtime/ManifestFixture.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/JSON/Coding.h"
#include "Services/Preferences/LocalPreferences.h"
#include "Settings/Onboarding/SetupAssistantPendingStateModel.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

std::string envelope(const std::string& settings) { return R"({"status":"success","settings":)" + settings + "}"; }

LocalPreferences localPreferences(std::optional<bool> completed)
{
    return LocalPreferences{.general = LocalPreferences::General{completed}, .behavior = std::nullopt};
}

class OnboardingEvaluatorTest : public BackendClientTest {
protected:
    ~OnboardingEvaluatorTest() override { NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::normal()); }

    // Runs one evaluation to its end and answers the hooks it called, in order.
    // Runs one evaluation to its end and answers the hooks it called, in order; `lastCallAfter`
    // is the virtual time until the last of them.
    std::vector<std::string> evaluate(APIClient& api, const std::optional<LocalPreferences>& localPrefs)
    {
        std::vector<std::string> calls;
        const auto start = env.clock().now();
        const auto record = [&](std::string call) {
            calls.push_back(std::move(call));
            lastCallAfter = env.clock().now() - start;
        };
        OnboardingEvaluator evaluator({
            [&] { record("permissions"); },
            [&] { record("assistant"); },
            [&](std::shared_ptr<SetupAssistantPendingStateModel> state) {
                record(state->pendingSetupAssistant.get() ? "toast (pending)" : "toast (not pending)");
            },
        });
        evaluator.evaluateOnboardingStatus(api, localPrefs);
        env.fastForwardBy(30s);
        return calls;
    }

    runtime::Duration lastCallAfter{};

    void backendSays(std::optional<bool> completed, std::optional<bool> pending)
    {
        backend->script("GET", "/settings/general",
                        {completed ? ScriptedAnswer::json(200, envelope(*completed ? R"({"has_completed_onboarding":true})"
                                                                                   : R"({"has_completed_onboarding":false})"))
                                   : ScriptedAnswer::json(500, R"({"detail":"unavailable"})")});
        backend->script("GET", "/setup-assistant/state",
                        {ScriptedAnswer::json(200, pending ? (*pending ? R"({"state":{"pending_setup_assistant":true}})"
                                                                       : R"({"state":{}})")
                                                           : R"({"nothing":1})")});
    }
};

TEST_F(OnboardingEvaluatorTest, ChoosesTheSetupWindowFromTheFileAndTheBackend)
{
    struct Case {
        const char* name;
        std::optional<LocalPreferences> localPrefs;
        bool backendUp;
        std::optional<bool> completedInBackend;  // none: the settings request fails
        std::optional<bool> pending;             // none: the state does not decode
        std::vector<std::string> calls;
        std::size_t settingsRequests;
        std::size_t stateRequests;
    };
    const std::vector<Case> cases{
        {"the file says completed, the backend not", localPreferences(true), true, false, true, {"permissions"}, 0, 0},
        {"the file without the key, backend down", localPreferences(std::nullopt), false, false, true, {"assistant"}, 0, 0},
        {"no file, settings request fails", std::nullopt, true, std::nullopt, true, {"assistant"}, 1, 0},
        {"completed in the backend", localPreferences(false), true, true, true, {}, 1, 0},
        {"a pending setup", std::nullopt, true, false, true, {"permissions", "toast (pending)"}, 1, 1},
        {"nothing pending", std::nullopt, true, false, false, {"assistant"}, 1, 1},
        {"a pending state that does not decode", std::nullopt, true, false, std::nullopt, {"assistant"}, 1, 1},
    };
    std::size_t settingsSoFar = 0;
    std::size_t stateSoFar = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backendSays(c.completedInBackend, c.pending);
        writePortFile(c.backendUp ? backend->port() : unusedPort);
        APIClient fresh(configuration(), false);
        EXPECT_EQ(evaluate(fresh, c.localPrefs), c.calls);
        settingsSoFar += c.settingsRequests;
        stateSoFar += c.stateRequests;
        EXPECT_EQ(requestsTo("/settings/general").size(), settingsSoFar);
        EXPECT_EQ(requestsTo("/setup-assistant/state").size(), stateSoFar);
        if (!c.backendUp) {
            EXPECT_GE(lastCallAfter, 10s) << "ten one-second passes before giving up";
        }
    }
}

TEST_F(OnboardingEvaluatorTest, WithAmbientBehaviourSuppressedAPendingSetupOnlyChecksThePermissions)
{
    ManifestFixture fixture(home.path());
    NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::validation(json::decode<ValidationSessionManifest>(fixture.json())));
    ASSERT_TRUE(NuvloRuntimeProfile::suppressesAmbientBehavior());
    backendSays(false, true);
    EXPECT_EQ(evaluate(client(), std::nullopt), std::vector<std::string>{"permissions"});
}

TEST_F(OnboardingEvaluatorTest, ABackendThatComesUpWithinTheTenPassesIsAsked)
{
    backendSays(false, false);
    writePortFile(unusedPort);
    APIClient fresh(configuration(), false);
    std::vector<std::string> calls;
    OnboardingEvaluator evaluator({{}, [&] { calls.push_back("assistant"); }, {}});
    evaluator.evaluateOnboardingStatus(fresh, std::nullopt);
    env.fastForwardBy(std::chrono::milliseconds(6500));
    EXPECT_TRUE(calls.empty());
    writePortFile(backend->port());
    env.fastForwardBy(10s);
    EXPECT_EQ(calls, std::vector<std::string>{"assistant"});
    EXPECT_EQ(requestsTo("/settings/general").size(), 1u);
}

} // namespace
} // namespace nuvlo::testing
