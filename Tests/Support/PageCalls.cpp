#include "Support/PageCalls.h"

#include "Platform/Headless/HeadlessWebView.h"
#include "Support/RuntimeTestEnvironment.h"

namespace nuvlo::testing {

std::vector<std::string> takePageCalls(RuntimeTestEnvironment& env, platform::headless::HeadlessWebView& view)
{
    env.runUntilIdle();
    std::vector<std::string> calls;
    for (const auto& evaluation : view.pendingEvaluations()) {
        calls.push_back(evaluation.script);
        view.completeEvaluation(evaluation.identifier, nullptr);
    }
    env.runUntilIdle();
    return calls;
}

} // namespace nuvlo::testing
