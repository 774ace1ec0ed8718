// At each launch: whether the first-run setup still has to run, and which of its windows opens.
// The local preferences file decides first; otherwise the backend's general settings and its
// pending-setup state. The windows themselves are the setup's own hooks. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class APIClient;
struct LocalPreferences;
struct SetupAssistantPendingStateModel;

class OnboardingEvaluator {
public:
    // How many one-second passes the evaluation waits for the backend.
    static constexpr int backendWaitPasses = 10;

    struct SetupHooks {
        // Opens the setup permissions window only when a required permission is missing.
        std::function<void()> presentSetupPermissionsWindowIfRequired;
        // Opens the setup assistant (first the permissions window when one is missing).
        std::function<void()> presentPrimarySetupAssistantFlow;
        // Shows the "Resume Setup" toast once per launch when the state is pending.
        // The model stays with the toast, whose "don't remind" answer goes through it.
        std::function<void(std::shared_ptr<SetupAssistantPendingStateModel>)> presentSetupAssistantResumeToast;
    };

    explicit OnboardingEvaluator(SetupHooks hooks);

    // Returns at once; what follows runs in a task of this evaluator on the main thread.
    void evaluateOnboardingStatus(APIClient& api, const std::optional<LocalPreferences>& localPrefs);

private:
    static boost::asio::awaitable<void> evaluate(APIClient& api, SetupHooks hooks);
    static boost::asio::awaitable<bool> waitForBackend(APIClient& api);

    SetupHooks hooks_;
    runtime::TaskScope tasks_{"OnboardingEvaluator"};
};

} // namespace nuvlo
