#include "App/Onboarding/SetupAgentTaskPoller.h"

#include <array>

#include "App/Onboarding/SetupAgentTaskRevisionPolicy.h"
#include "App/Onboarding/SetupAssistantWebView.h"
#include "App/Onboarding/SetupPageHost.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AgentTasks/AgentTaskAPI.h"
#include "Support/Logging/DevLogger.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

using namespace std::chrono_literals;

// The waits before each poll; the last repeats.
constexpr std::array<runtime::Duration, 4> setupPollWaits{2s, 4s, 8s, 10s};

runtime::TimePoint pollerNow() { return runtime::Runtime::current().clock().now(); }

} // namespace

SetupAgentTaskPoller::SetupAgentTaskPoller(std::weak_ptr<SetupAssistantWebView> page, std::string agentTaskId)
    : page_(std::move(page))
    , agentTaskId_(std::move(agentTaskId))
{
}

boost::asio::awaitable<void> SetupAgentTaskPoller::poll(APIClient& client, std::weak_ptr<SetupAssistantWebView> page,
                                                        std::string agentTaskId)
{
    const auto start = pollerNow();
    if (co_await runtime::thisTaskCancelled())
        co_return;
    SetupAgentTaskPoller poller(std::move(page), agentTaskId);
    for (std::size_t waits = 0;; ++waits) {
        // A wait cut short goes straight on to the next poll.
        co_await runtime::sleepFor(setupPollWaits[std::min(waits, setupPollWaits.size() - 1)]);
        if (pollerNow() - start > ceiling) {
            DevLogger::shared().warning("[SetupAssistantWebView] Stopping agent task poller for " + agentTaskId + " after hard ceiling",
                                        SetupPageHost::logContext);
            co_return;
        }
        try {
            auto id = agentTaskId;
            const auto detail = co_await getAgentTask(client, std::move(id));
            if (poller.observe(detail))
                co_return;
        } catch (const std::exception& error) {
            DevLogger::shared().warning("[SetupAssistantWebView] Polling failed for " + agentTaskId + ": " + error.what(),
                                        SetupPageHost::logContext);
        }
        if (co_await runtime::thisTaskCancelled())
            co_return;
    }
}

bool SetupAgentTaskPoller::observe(const AgentTaskDetail& detail)
{
    if (!SetupAgentTaskRevisionPolicy::isTerminal(detail.status)) {
        observeRunning(detail);
        return false;
    }
    if (!settledAt_)
        settledAt_ = pollerNow();
    std::vector<SetupAgentTaskRevisionPolicy::ChainItem> chain;
    for (const auto& item : detail.followUps)
        chain.push_back({item.status, item.resultMessage});
    const double settled = std::chrono::duration<double>(pollerNow() - *settledAt_).count();
    const auto decision = SetupAgentTaskRevisionPolicy::decide(detail.status, detail.resultMessage, chain, settled);
    if (const auto* finish = std::get_if<SetupAgentTaskRevisionPolicy::Finish>(&decision)) {
        boost::json::object observation{{"agentTaskId", agentTaskId_}, {"kind", "terminal"}, {"status", finish->status}};
        if (finish->resultMessage && !finish->resultMessage->empty()) {
            observation["resultMessage"] = *finish->resultMessage;
            if (lowercased(finish->status) == "failed")
                observation["errorMessage"] = *finish->resultMessage;
        }
        send(std::move(observation));
        return true;
    }
    if (!announcedRevision_) {
        announcedRevision_ = true;
        send({{"agentTaskId", agentTaskId_},
              {"kind", "progress"},
              {"status", "running"},
              {"currentStep", SetupAgentTaskRevisionPolicy::revisionAnnouncement(detail.resultMessage)}});
    }
    return false;
}

void SetupAgentTaskPoller::observeRunning(const AgentTaskDetail& detail)
{
    // Compared with what the page was last told, so a step reached just after a report still goes
    // out once the interval is over.
    const auto seen = std::make_pair(detail.status, detail.resultMessage);
    if (lastSent_ == seen || (lastSentAt_ && pollerNow() - *lastSentAt_ < progressInterval))
        return;
    boost::json::object observation{{"agentTaskId", agentTaskId_}, {"kind", "progress"}, {"status", detail.status}};
    if (detail.resultMessage && !detail.resultMessage->empty())
        observation["currentStep"] = *detail.resultMessage;
    send(std::move(observation));
    lastSent_ = seen;
    lastSentAt_ = pollerNow();
}

void SetupAgentTaskPoller::send(boost::json::object detail) const
{
    const auto page = page_.lock();
    if (page && !page->page().dispatchEvent(observationEvent, detail))
        DevLogger::shared().warning("[SetupAssistantWebView] Failed to encode agent task observation", SetupPageHost::logContext);
}

} // namespace nuvlo
