// Every result host shows every failed submission on its page: "AgentTaskProvisionalFailed" with
// a non-empty "agentTaskId" becomes one onProvisionalTaskFailed call, sent at once.
#pragma once

#include <memory>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo {

class AgentTaskResultWebView;

struct AgentTaskResultProvisionalFailures {
    // Delivers to the page `webView` gives at the time; none drops the failure.
    [[nodiscard]] static runtime::Subscription forward(std::function<std::shared_ptr<AgentTaskResultWebView>()> webView);
};

} // namespace nuvlo
