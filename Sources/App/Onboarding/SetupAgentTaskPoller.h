// Follows an agent task started from setup until its final outcome, telling the setup page what
// it sees: progress at most every 10 s, a revision announcement once, then one terminal
// observation. Polls after 2, 4 and 8 s, then every 10 s, for at most 600 s. Failed polls are
// logged and polling goes on. Main thread only.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Platform/Runtime/Clock.h"

namespace nuvlo {

class APIClient;
class SetupAssistantWebView;
struct AgentTaskDetail;

class SetupAgentTaskPoller {
public:
    static constexpr auto ceiling = std::chrono::seconds(600);
    static constexpr auto progressInterval = std::chrono::seconds(10);
    static constexpr const char* observationEvent = "setupAssistantAgentTaskObservation";

    // Observations are skipped while the page is gone; the poll goes on.
    static boost::asio::awaitable<void> poll(APIClient& client, std::weak_ptr<SetupAssistantWebView> page,
                                             std::string agentTaskId);

private:
    SetupAgentTaskPoller(std::weak_ptr<SetupAssistantWebView> page, std::string agentTaskId);

    // True once the outcome is final.
    bool observe(const AgentTaskDetail& detail);
    void observeRunning(const AgentTaskDetail& detail);
    void send(boost::json::object detail) const;

    std::weak_ptr<SetupAssistantWebView> page_;
    std::string agentTaskId_;
    std::optional<runtime::TimePoint> settledAt_;
    // What the last progress observation told, none before the first.
    std::optional<std::pair<std::string, std::optional<std::string>>> lastSent_;
    std::optional<runtime::TimePoint> lastSentAt_;
    bool announcedRevision_ = false;
};

} // namespace nuvlo
