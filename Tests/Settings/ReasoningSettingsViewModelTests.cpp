// The reasoning settings view model on its own: the turn expansion's refusals, which a pane never
// lets through, and the auto-reopen setting falling back to the cached value.
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/ModelSettingsWriter.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/ReasoningMemory/ReasoningSettingsViewModel.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

class ReasoningSettingsViewModelTest : public BackendClientTest {
protected:
    ReasoningSettingsViewModelTest() { run(client().updatePortAndCheckStatus()).value(); }

    std::size_t puts() const
    {
        std::size_t count = 0;
        for (const auto& recorded : backend->requests())
            count += recorded.method == "PUT";
        return count;
    }

    ReasoningSettingsViewModel viewModel{client(), std::make_shared<ModelSettingsWriter>(client())};
};

TEST_F(ReasoningSettingsViewModelTest, ATurnExpansionIsRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char* value;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"Single", "That turn expansion choice is not supported."},
        {"everything", "That turn expansion choice is not supported."},
        {"multiple", "Appearance settings have not loaded yet. Try again in a moment."},
    };
    for (const auto& [value, error] : cases) {
        viewModel.error.reset();
        run(viewModel.updateAgentTaskChainExpansion(value)).value();
        EXPECT_EQ(viewModel.error, error) << value;
        EXPECT_EQ(viewModel.agentTaskChainExpansion, "single") << value;
    }
    EXPECT_EQ(puts(), 0u);
}

TEST_F(ReasoningSettingsViewModelTest, AFailedAutoReopenShowsTheCachedValue)
{
    AgentTaskSettings cached;
    cached.autoReopenOnCompletion = true;
    client().settingsCaches().cachedAgentTaskSettings.replace(cached);
    viewModel.agentTaskAutoReopenOnCompletion = false;
    backend->script("PUT", "/settings/agent-task", {ScriptedAnswer::json(500, R"({"detail":"down"})")});
    run(viewModel.updateAgentTaskAutoReopenOnCompletion(false)).value();
    EXPECT_TRUE(viewModel.agentTaskAutoReopenOnCompletion);
    ASSERT_TRUE(viewModel.error);
    EXPECT_TRUE(viewModel.error->starts_with("Failed to update the auto-reopen setting: ")) << *viewModel.error;
}

} // namespace
} // namespace nuvlo::testing
