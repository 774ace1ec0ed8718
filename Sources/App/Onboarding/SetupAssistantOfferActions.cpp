#include "App/Onboarding/SetupAssistantOfferActions.h"

#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/Onboarding/SetupAgentTaskPoller.h"
#include "App/Onboarding/SetupAssistantWebView.h"
#include "App/Onboarding/SetupPageHost.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/AgentTasks/AgentTaskAPI.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TextChecks.h"
#include "Support/UUIDText.h"

namespace nuvlo {

namespace {

using OfferRequestId = std::optional<std::string>;
using OfferPayload = std::optional<boost::json::object>;

const boost::json::object* offerObject(const boost::json::object* outer, std::string_view key)
{
    const auto* value = outer ? outer->if_contains(key) : nullptr;
    return value && value->is_object() ? &value->get_object() : nullptr;
}

// Trimmed; none when missing, no string or blank.
std::optional<std::string> offerModelId(const boost::json::object* object)
{
    const auto raw = object ? json::stringMember(*object, "model_id") : std::nullopt;
    const auto trimmed = raw ? trimmingWhiteSpace(*raw) : std::string_view();
    return trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
}

boost::asio::awaitable<void> submitSetupAgentTask(APIClient& client, AgentTaskSubmission submission)
{
    try {
        [[maybe_unused]] const auto answer = co_await processAgentTask(client, std::move(submission));
    } catch (const std::exception& error) {
        // The poller goes on: a submission that timed out may still have started the task.
        DevLogger::shared().error(std::string("[SetupAssistantWebView] Failed to launch setup AgentTask: ") + error.what(),
                                  SetupPageHost::logContext);
    }
}

void launchAgentTaskOffer(const SetupAssistantActionServices& services, SetupAssistantWebView& page, const OfferPayload& payload,
                          const OfferRequestId& requestId)
{
    const auto* offer = offerObject(payload ? &*payload : nullptr, "offer");
    const auto prompt = offer ? json::stringMember(*offer, "prompt") : std::nullopt;
    const auto trimmed = prompt ? std::string(trimmingWhiteSpace(*prompt)) : std::string();
    if (trimmed.empty()) {
        DevLogger::shared().warning("[SetupAssistantWebView] Missing task offer prompt", SetupPageHost::logContext);
        page.dispatchActionResult(requestId, "failed", "I didn't receive a prompt for that task, so I couldn't start it.");
        return;
    }
    const auto agentTaskId = newUUIDText();
    AgentTaskResultPresentationRouter::installNewAgentFromSetup(agentTaskId, trimmed,
                                                                services.taskPane ? services.taskPane() : nullptr);
    page.dispatchActionResult(requestId, "executed", "I handed that task to Tesmar \u2014 I'll narrate the result when it's back.",
                              {{"agentTaskId", agentTaskId}});
    AgentTaskSubmission submission{trimmed, std::nullopt, agentTaskId, std::nullopt, std::nullopt, offerModelId(offer)};
    services.tasks->spawn("setup agent task submission", submitSetupAgentTask(*services.api, std::move(submission)));
    services.tasks->spawn("setup agent task poll", SetupAgentTaskPoller::poll(*services.api, page.weak_from_this(), agentTaskId));
}

// Answers the request once: the first report wins, later ones do nothing.
struct OneShotSetupReporter {
    std::weak_ptr<SetupAssistantWebView> page;
    OfferRequestId requestId;
    std::shared_ptr<bool> reported = std::make_shared<bool>(false);

    void operator()(const std::string& status, const std::string& message, const boost::json::object& payload = {}) const
    {
        if (*reported)
            return;
        *reported = true;
        if (const auto self = page.lock())
            self->dispatchActionResult(requestId, status, message, payload);
    }
};

void sendSessionObservation(const std::weak_ptr<SetupAssistantWebView>& weak, const SetupAssistantSessionTerminalOutcome& outcome)
{
    boost::json::object detail{{"assistantSessionId", *outcome.sessionId}, {"kind", "terminal"}, {"status", outcome.status}};
    if (outcome.resultText && !outcome.resultText->empty())
        detail["resultText"] = *outcome.resultText;
    if (outcome.errorMessage && !outcome.errorMessage->empty())
        detail["errorMessage"] = *outcome.errorMessage;
    const auto page = weak.lock();
    if (page && !page->isClosed() && !page->page().dispatchEvent("setupAssistantAssistantSessionObservation", detail))
        DevLogger::shared().warning("[SetupAssistantWebView] Failed to encode assistant session observation",
                                    SetupPageHost::logContext);
}

void sessionEnded(const OneShotSetupReporter& report, const SetupAssistantSessionTerminalOutcome& outcome)
{
    if (outcome.sessionId && !outcome.sessionId->empty()) {
        sendSessionObservation(report.page, outcome);
        return;
    }
    if (!outcome.sessionId)
        report("failed", outcome.errorMessage.value_or("Vask couldn't start. Try again, or pick a different email."));
    DevLogger::shared().warning("[SetupAssistantWebView] Skipping assistant-session terminal observation: missing session id",
                                SetupPageHost::logContext);
}

boost::asio::awaitable<void> watchSessionStart(OneShotSetupReporter report)
{
    const auto wait = SetupAssistantOfferActions::sessionStartWatchdog;
    const bool elapsed = co_await runtime::sleepFor(wait);
    if (!elapsed || *report.reported)
        co_return;
    DevLogger::shared().warning(
        "[SetupAssistantWebView] launch_assistant_session never reported a session id within 30s; dispatching failed result",
        SetupPageHost::logContext);
    report("failed", "Vask didn't get a chance to start \u2014 give it another try.");
}

void launchAssistantSessionOffer(const SetupAssistantActionServices& services, SetupAssistantWebView& page,
                                 const OfferPayload& payload, const OfferRequestId& requestId)
{
    const auto* inner = offerObject(offerObject(payload ? &*payload : nullptr, "action"), "payload");
    const auto text = [inner](std::string_view key) { return inner ? json::stringMember(*inner, key) : std::nullopt; };
    auto instruction = text("instruction");
    if (!instruction)
        instruction = text("prompt");
    const OneShotSetupReporter report{page.weak_from_this(), requestId};
    AssistantSessionWindowController::showFromSetupAssistant(
        instruction.value_or("Help me with this."), text("contextText"), text("applicationName"), offerModelId(inner),
        [report](std::optional<std::string> sessionId) {
            report("executed", "I handed that to Vask \u2014 the draft will stream in shortly.",
                   {{"assistantSessionId", sessionId.value_or("")}});
        },
        [report](SetupAssistantSessionTerminalOutcome outcome) { sessionEnded(report, outcome); }, services.api);
    services.tasks->spawn("setup writing assistant watchdog", watchSessionStart(report));
}

} // namespace

void SetupAssistantOfferActions::install(SetupAssistantWebView& page, const SetupAssistantActionServices& services)
{
    page.suppliedActions["launchAgentTaskOffer"] = [services](SetupAssistantWebView& page, const OfferPayload& payload,
                                                              const OfferRequestId& requestId) {
        launchAgentTaskOffer(services, page, payload, requestId);
    };
    page.suppliedActions["launchAssistantSessionOffer"] = [services](SetupAssistantWebView& page, const OfferPayload& payload,
                                                                     const OfferRequestId& requestId) {
        launchAssistantSessionOffer(services, page, payload, requestId);
    };
}

} // namespace nuvlo
