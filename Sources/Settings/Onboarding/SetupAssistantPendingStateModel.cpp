#include "Settings/Onboarding/SetupAssistantPendingStateModel.h"

#include <chrono>
#include <optional>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/Fields.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

namespace {

struct SetupAssistantState {
    std::optional<bool> pending_setup_assistant;
    std::optional<bool> reminder_dismissed;

    static constexpr auto fields()
    {
        return json::fields(json::optional("pending_setup_assistant", &SetupAssistantState::pending_setup_assistant),
                            json::optional("reminder_dismissed", &SetupAssistantState::reminder_dismissed));
    }
};

struct SetupAssistantStateResponse {
    SetupAssistantState state;

    static constexpr auto fields() { return json::fields(json::required("state", &SetupAssistantStateResponse::state)); }
};

} // namespace

boost::asio::awaitable<void> SetupAssistantPendingStateModel::loadFromBackend(APIClient& client)
{
    APIRequest request;
    request.path = "/setup-assistant/state";
    request.timeout = std::chrono::seconds(4);
    request.waitsForBackend = false;
    std::optional<SetupAssistantState> state;
    try {
        auto answer = co_await client.send(std::move(request));
        if (answer.status >= 200 && answer.status <= 299)
            state = json::decodeJSON<SetupAssistantStateResponse>(answer.body).state;
    } catch (const std::exception&) {
        // Not reachable or not a state: nothing is known to be pending.
    }
    if (!state)
        co_return;
    pendingSetupAssistant = state->pending_setup_assistant.value_or(false);
    reminderDismissed = state->reminder_dismissed.value_or(false);
}

boost::asio::awaitable<void> SetupAssistantPendingStateModel::dismissReminder(APIClient& client)
{
    auto request = APIRequest::json("POST", "/setup-assistant/state/dismiss-reminder", "{}", std::chrono::seconds(4));
    request.waitsForBackend = false;
    try {
        auto answer = co_await client.send(std::move(request));
        if (answer.status >= 200 && answer.status <= 299)
            reminderDismissed = true;
    } catch (const std::exception&) {
        // Not reachable: the reminder stays.
    }
}

} // namespace nuvlo
