#include "App/AgentTaskResult/AgentTaskResultProvisionalFailures.h"

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"

namespace nuvlo {

namespace {

std::optional<std::string> provisionalFailureText(const boost::json::object& info, const char* key)
{
    const auto* value = info.if_contains(key);
    return value && value->is_string() ? std::optional<std::string>(value->get_string()) : std::nullopt;
}

} // namespace

runtime::Subscription
AgentTaskResultProvisionalFailures::forward(std::function<std::shared_ptr<AgentTaskResultWebView>()> webView)
{
    return platform::environment().notifications->addObserver(
        std::string(agentTaskProvisionalFailedNotification), [webView](const platform::Notification& notification) {
            const auto& info = notification.userInfo;
            const auto agentTaskId = provisionalFailureText(info, "agentTaskId");
            const auto view = webView ? webView() : nullptr;
            if (!agentTaskId || agentTaskId->empty() || !view)
                return;
            boost::json::object failure{
                {"agentTaskId", *agentTaskId},
                {"reason", provisionalFailureText(info, "reason").value_or("unknown")},
                {"message", provisionalFailureText(info, "message").value_or("Audio could not be processed.")}};
            for (const char* key : {"rootTaskId", "previousTaskId"})
                if (const auto text = provisionalFailureText(info, key))
                    failure[key] = *text;
            view->callPage("onProvisionalTaskFailed", {std::move(failure)});
        });
}

} // namespace nuvlo
