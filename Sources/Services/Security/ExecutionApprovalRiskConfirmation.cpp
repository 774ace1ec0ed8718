#include "Services/Security/ExecutionApprovalRiskConfirmation.h"


#include "Platform/Alert.h"
#include "Platform/Application.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/RunOn.h"
#include "Support/LogRedactor.h"

namespace nuvlo {

namespace {

boost::asio::awaitable<bool> askWithAlert(std::shared_ptr<platform::AlertFactory> alerts, ExecutionApprovalRiskPrompt prompt)
{
    if (!alerts)
        co_return false;
    auto alert = alerts->makeAlert();
    alert->setStyle(platform::AlertStyle::critical);
    alert->setMessageText(prompt.title);
    alert->setInformativeText(prompt.message);
    // "Cancel" first, so Return declines.
    alert->addButton("Cancel");
    const auto allow = alert->addButton("Allow");
    if (platform::hasEnvironment() && platform::environment().application)
        platform::environment().application->activate(true);
    co_return co_await alert->runModal() == allow;
}

} // namespace

std::optional<ExecutionApprovalRiskPrompt> ExecutionApprovalRiskConfirmation::prompt(int status, const std::string& body)
{
    if (status != 428)
        return std::nullopt;
    const auto parsed = json::tryParse(body);
    const auto* object = parsed ? parsed->if_object() : nullptr;
    const auto* detail = object ? object->if_contains("detail") : nullptr;
    const auto* fields = detail ? detail->if_object() : nullptr;
    if (!fields)
        return std::nullopt;
    const auto text = [&](std::string_view key) -> std::string {
        const auto* value = fields->if_contains(key);
        return value && value->is_string() ? std::string(value->get_string()) : std::string();
    };
    if (text("code") != "risk_confirmation_required" || text("title").empty() || text("message").empty())
        return std::nullopt;
    // The alert shows the backend's words, redacted.
    return ExecutionApprovalRiskPrompt{LogRedactor::text(text("title")), LogRedactor::text(text("message"))};
}

boost::asio::awaitable<APIResponse> ExecutionApprovalRiskConfirmation::send(APIRequest request, Send send,
                                                                           Confirm confirm,
                                                                           std::shared_ptr<platform::AlertFactory> alerts)
{
    auto first = co_await send(request);
    const auto demand = prompt(first.status, first.body);
    if (!demand)
        co_return first;
    if (!confirm)
        confirm = [alerts](ExecutionApprovalRiskPrompt prompt) { return askWithAlert(alerts, std::move(prompt)); };
    // The confirmation runs on the main thread.
    const bool confirmed = co_await runtime::runOn(runtime::Runtime::current().mainExecutor(), confirm(*demand));
    if (!confirmed)
        throw ExecutionApprovalRiskConfirmationError();
    request.headers.set("X-Nuvlo-Risk-Confirmed", "true");
    co_return co_await send(std::move(request));
}

} // namespace nuvlo
