#include "App/AmbientSuggestionsPanel/AmbientSuggestionLaunchHelper.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AgentTasks/AgentTaskAPI.h"
#include "Support/Logging/DevLogger.h"
#include "Support/UUIDText.h"

namespace nuvlo {

namespace {

constexpr std::string_view launchLogContext = "AmbientSuggestions";

boost::asio::awaitable<void> submitSuggestedAgentTask(APIClient& client, AgentTaskSubmission submission)
{
    std::exception_ptr failure;
    try {
        auto process = processAgentTask(client, std::move(submission));
        co_await std::move(process);
        co_return;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    DevLogger::shared().error("Failed to launch ambient Tesmar suggestion: " + runtime::describeFailure(failure, "unknown error"),
                              launchLogContext);
}

} // namespace

void AmbientSuggestionLaunchHelper::launch(const AmbientSuggestionRecord& suggestion, APIClient* client)
{
    if (suggestion.capability == "assistant_session")
        launchAssistantSession(suggestion, client);
    else if (suggestion.capability == "agent_task")
        launchAgentTask(suggestion, client ? *client : APIClient::shared());
    else
        DevLogger::shared().warning("Unsupported ambient suggestion capability: " + suggestion.capability, launchLogContext);
}

void AmbientSuggestionLaunchHelper::launchAgentTask(const AmbientSuggestionRecord& suggestion, APIClient& client)
{
    auto agentTaskId = newUUIDText();
    auto request = suggestion.instruction + "\n\nContext:\n" + suggestion.contextText;
    // The page must know the task before the backend's first events for it arrive.
    AgentTaskResultPresentationRouter::installNewAgentFromSetup(agentTaskId, request, nullptr);
    AgentTaskSubmission submission;
    submission.agentTask = std::move(request);
    submission.agentTaskId = std::move(agentTaskId);
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(), submitSuggestedAgentTask(client, std::move(submission)),
                          boost::asio::detached);
}

void AmbientSuggestionLaunchHelper::launchAssistantSession(const AmbientSuggestionRecord& suggestion, APIClient* client)
{
    AssistantSessionWindowController::showFromSetupAssistant(suggestion.instruction, suggestion.contextText,
                                                             suggestion.appName, std::nullopt, {}, {}, client);
}

} // namespace nuvlo
