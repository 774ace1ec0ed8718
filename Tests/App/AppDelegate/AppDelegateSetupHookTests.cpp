// The setup windows and the "Resume Setup" toast as the launch opens them: the onboarding check
// chooses the window from the permissions and the backend's state, and 3.5 s after launch the
// toast is offered once when a setup is pending.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/Onboarding/SetupAssistantResumeToastWindowController.h"
#include "Platform/Window.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

class AppDelegateSetupHookTests : public testing::AppDelegateTest {
protected:
    explicit AppDelegateSetupHookTests(RunProfileValues profile = {})
        : AppDelegateTest("Nuvlo Client", std::move(profile))
    {
    }

    void onboardingCompleted(bool completed)
    {
        backend->seedSettings("/settings/general", completed ? R"({"has_completed_onboarding":true})"
                                                             : R"({"has_completed_onboarding":false})");
    }
    void setupState(const std::string& state)
    {
        backend->script("GET", "/setup-assistant/state", {ScriptedAnswer::json(200, R"({"state":)" + state + "}")});
    }
    void grantEveryPermission() { platform->accessibility->setTrusted(true); }

    // The titles of the open setup windows, permissions window first.
    std::vector<std::string> setupWindows() const
    {
        std::vector<std::string> titles;
        for (const auto& window : {delegate->setupPermissionsWindow, delegate->setupAssistantWindow})
            if (window && window->isVisible())
                titles.push_back(window->title());
        return titles;
    }
    bool toastShowing() const
    {
        const auto& toast = delegate->setupAssistantResumeToastController;
        return toast && toast->panel() && toast->panel()->isVisible();
    }
};

using Titles = std::vector<std::string>;

struct OnboardingCase {
    const char* name;
    // The local preferences say onboarding was completed.
    bool completedLocally;
    bool completedInBackend;
    bool pending;
    bool permissionsGranted;
    Titles windows;
    bool toast;
};

void PrintTo(const OnboardingCase& the, std::ostream* out) { *out << the.name; }

class OnboardingWindowTests : public AppDelegateSetupHookTests, public ::testing::WithParamInterface<OnboardingCase> {};

TEST_P(OnboardingWindowTests, TheLaunchOpensTheSetupWindowItsStateAsksFor)
{
    const auto& the = GetParam();
    if (the.completedLocally)
        home.write(".config/nuvlo/preferences.json", R"({"general":{"has_completed_onboarding":true}})");
    onboardingCompleted(the.completedInBackend);
    setupState(the.pending ? R"({"pending_setup_assistant":true})" : "{}");
    if (the.permissionsGranted)
        grantEveryPermission();
    launch();
    runFor(5s);
    EXPECT_EQ(setupWindows(), the.windows);
    EXPECT_EQ(toastShowing(), the.toast);
}

INSTANTIATE_TEST_SUITE_P(
    States, OnboardingWindowTests,
    ::testing::Values(OnboardingCase{"ReturningUserWithEveryPermission", true, false, false, true, {}, false},
                      OnboardingCase{"ReturningUserMissingAPermission", true, false, false, false, {"Welcome Back"}, false},
                      OnboardingCase{"CompletedInTheBackend", false, true, false, false, {}, false},
                      OnboardingCase{"FirstRunMissingAPermission", false, false, false, false, {"Nuvlo Permissions Setup"}, false},
                      OnboardingCase{"FirstRunWithEveryPermission", false, false, false, true, {"Nuvlo Setup Assistant"}, false},
                      OnboardingCase{"PendingSetupMissingAPermission", false, false, true, false, {"Welcome Back"}, true},
                      OnboardingCase{"PendingSetupWithEveryPermission", false, false, true, true, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppDelegateSetupHookTests, ThePendingSetupIsOfferedOnceThreeAndAHalfSecondsAfterLaunch)
{
    // Onboarding completed, so only the launch's own check looks at the pending state.
    onboardingCompleted(true);
    setupState(R"({"pending_setup_assistant":true})");
    const auto start = env.clock().now();
    launch();
    runFor(3s - (env.clock().now() - start));
    EXPECT_FALSE(toastShowing());
    EXPECT_TRUE(requestsTo("/setup-assistant/state").empty());
    runFor(1s);
    EXPECT_TRUE(toastShowing());
    EXPECT_EQ(requestsTo("/setup-assistant/state").size(), 1u);

    // Resuming closes the toast and opens the setup assistant; nothing offers it again.
    delegate->setupAssistantResumeToastController->resume();
    EXPECT_FALSE(toastShowing());
    EXPECT_EQ(setupWindows(), Titles{"Nuvlo Setup Assistant"});
    delegate->presentSetupAssistantResumeToastIfPendingFromDelegate();
    runFor(1s);
    EXPECT_FALSE(toastShowing());
}

TEST_F(AppDelegateSetupHookTests, APendingSetupWhoseReminderWasDismissedIsNotOffered)
{
    onboardingCompleted(false);
    setupState(R"({"pending_setup_assistant":true,"reminder_dismissed":true})");
    grantEveryPermission();
    launch();
    runFor(5s);
    EXPECT_FALSE(toastShowing());
    EXPECT_FALSE(delegate->hasShownSetupAssistantResumeToastThisLaunch);
}

TEST_F(AppDelegateSetupHookTests, DecliningTheToastTellsTheBackendNotToRemindAgain)
{
    onboardingCompleted(false);
    setupState(R"({"pending_setup_assistant":true})");
    backend->script("POST", "/setup-assistant/state/dismiss-reminder", {ScriptedAnswer::json(204, "")});
    grantEveryPermission();
    launch();
    runFor(1s);
    ASSERT_TRUE(toastShowing());
    delegate->setupAssistantResumeToastController->dontRemind();
    runFor(1s);
    EXPECT_FALSE(toastShowing());
    ASSERT_EQ(requestsTo("/setup-assistant/state/dismiss-reminder").size(), 1u);
    EXPECT_EQ(requestsTo("/setup-assistant/state/dismiss-reminder")[0].body, "{}");
    EXPECT_TRUE(setupWindows().empty());
}

TEST_F(AppDelegateSetupHookTests, AnOpenSetupWindowIsBroughtForwardAndAClosedOneIsBuiltAgain)
{
    onboardingCompleted(true);
    launch();
    delegate->presentSetupAssistantWindowFromDelegate();
    const auto first = delegate->setupAssistantWindow;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->frame().size, (platform::Size{1188, 892}));
    first->orderOut();
    delegate->presentSetupAssistantWindowFromDelegate();
    EXPECT_EQ(delegate->setupAssistantWindow, first);
    EXPECT_TRUE(first->isVisible());

    first->close();
    EXPECT_FALSE(delegate->setupAssistantWindow);
    delegate->presentSetupAssistantWindowFromDelegate();
    ASSERT_TRUE(delegate->setupAssistantWindow);
    EXPECT_NE(delegate->setupAssistantWindow, first);
}

// A validation session that is not a fresh install skips the first-run permission gate, and
// suppresses the launch's resume check.
RunProfileValues sessionSkippingThePermissionGate()
{
    RunProfileValues profile;
    profile.isValidation = true;
    profile.suppressesAmbientBehavior = true;
    profile.skipsFirstRunPermissionGate = true;
    return profile;
}

class SkippedPermissionGateTests : public AppDelegateSetupHookTests {
protected:
    SkippedPermissionGateTests()
        : AppDelegateSetupHookTests(sessionSkippingThePermissionGate())
    {
    }
};

TEST_F(SkippedPermissionGateTests, TheSetupAssistantOpensDirectlyEvenWithAPermissionMissing)
{
    onboardingCompleted(false);
    setupState("{}");
    launch();
    runFor(5s);
    EXPECT_EQ(setupWindows(), Titles{"Nuvlo Setup Assistant"});
    EXPECT_FALSE(toastShowing());
}

} // namespace
} // namespace nuvlo
