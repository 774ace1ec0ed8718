#include "App/Onboarding/OnboardingEvaluator.h"

#include <chrono>

#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Preferences/LocalPreferences.h"
#include "Services/Settings/GeneralSettingsAPI.h"
#include "Settings/Onboarding/SetupAssistantPendingStateModel.h"

namespace nuvlo {

namespace {

bool localFileSaysCompleted(const std::optional<LocalPreferences>& localPrefs)
{
    return localPrefs && localPrefs->general && localPrefs->general->has_completed_onboarding.value_or(false);
}

void call(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

} // namespace

OnboardingEvaluator::OnboardingEvaluator(SetupHooks hooks)
    : hooks_(std::move(hooks))
{
}

void OnboardingEvaluator::evaluateOnboardingStatus(APIClient& api, const std::optional<LocalPreferences>& localPrefs)
{
    if (localFileSaysCompleted(localPrefs)) {
        call(hooks_.presentSetupPermissionsWindowIfRequired);
        return;
    }
    tasks_.spawn("onboarding evaluation", evaluate(api, hooks_));
}

boost::asio::awaitable<bool> OnboardingEvaluator::waitForBackend(APIClient& api)
{
    if (api.isBackendAvailable())
        co_return true;
    for (int pass = 0; pass < backendWaitPasses; ++pass) {
        co_await api.updatePortAndCheckStatus();
        // A cancelled wait counts as elapsed.
        co_await runtime::sleepFor(std::chrono::seconds(1));
        if (api.isBackendAvailable())
            co_return true;
    }
    co_return false;
}

boost::asio::awaitable<void> OnboardingEvaluator::evaluate(APIClient& api, SetupHooks hooks)
{
    const bool reachable = co_await waitForBackend(api);
    if (!reachable) {
        call(hooks.presentPrimarySetupAssistantFlow);
        co_return;
    }
    const auto settings = co_await getGeneralSettings(api);
    if (!settings) {
        call(hooks.presentPrimarySetupAssistantFlow);
        co_return;
    }
    if (settings->hasCompletedOnboarding)
        co_return;
    auto pending = std::make_shared<SetupAssistantPendingStateModel>();
    co_await pending->loadFromBackend(api);
    if (!pending->pendingSetupAssistant.get()) {
        call(hooks.presentPrimarySetupAssistantFlow);
        co_return;
    }
    call(hooks.presentSetupPermissionsWindowIfRequired);
    if (!NuvloRuntimeProfile::suppressesAmbientBehavior() && hooks.presentSetupAssistantResumeToast)
        hooks.presentSetupAssistantResumeToast(std::move(pending));
}

} // namespace nuvlo
