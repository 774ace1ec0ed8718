#include "App/AgentTaskResult/AgentTaskResultCommandQueue.h"

#include <boost/json/array.hpp>

#include "App/AgentTaskResult/AgentTaskResultWebView.h"

namespace nuvlo {

namespace {

boost::json::array commandRootArray(const std::vector<std::string>& roots)
{
    boost::json::array array;
    for (const auto& root : roots)
        array.emplace_back(root);
    return array;
}

} // namespace

void AgentTaskResultCommandQueue::setWebView(std::shared_ptr<AgentTaskResultWebView> webView)
{
    webView_ = std::move(webView);
    isReady_ = false;
    pending_.clear();
}

void AgentTaskResultCommandQueue::reset() { setWebView(nullptr); }

void AgentTaskResultCommandQueue::dispatchOrQueue(Command command)
{
    if (isReady_ && webView_) {
        send(*webView_, command);
        return;
    }
    pending_.push_back(std::move(command));
    if (webView_)
        webView_->restartHandshake();
}

void AgentTaskResultCommandQueue::handleWebViewReady(const std::vector<std::string>& detachedRoots)
{
    if (!webView_)
        return;
    isReady_ = true;
    const auto view = webView_;
    for (const auto& command : std::exchange(pending_, {}))
        send(*view, command);
    view->callPage("onDetachedRootsChanged", {commandRootArray(detachedRoots)});
}

void AgentTaskResultCommandQueue::send(AgentTaskResultWebView& webView, const Command& command)
{
    std::visit(
        [&webView](const auto& value) {
            using Type = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Type, Command::Register>)
                webView.sendRegisterAndSelectAgent(value.agentTaskId, std::nullopt, std::nullopt, value.referencePaths);
            else if constexpr (std::is_same_v<Type, Command::ShowExisting>)
                webView.callPage("showExistingAgentTask", {boost::json::string(value.agentTaskId)});
            else if constexpr (std::is_same_v<Type, Command::ShowScheduled>)
                webView.callPage("showScheduledAgentTask", {boost::json::string(value.scheduledAgentTaskId)});
            else if constexpr (std::is_same_v<Type, Command::RestoreValidationManagedHistory>)
                webView.callValidationJS("onRestoreValidationManagedHistory", boost::json::string(value.requestId));
            else
                webView.callPage("onDetachedRootsChanged", {commandRootArray(value.rootTaskIds)});
        },
        command.command);
}

} // namespace nuvlo
