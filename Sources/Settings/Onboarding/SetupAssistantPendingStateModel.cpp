#include "Settings/Onboarding/SetupAssistantPendingStateModel.h"

#include <chrono>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/Fields.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/APIError.h"

namespace nuvlo {

namespace {

struct SetupAssistantState {
    std::optional<bool> pending_setup_assistant;
    std::optional<bool> reminder_dismissed;
    std::optional<bool> completed;

    static constexpr auto fields()
    {
        return json::fields(json::optional("pending_setup_assistant", &SetupAssistantState::pending_setup_assistant),
                            json::optional("reminder_dismissed", &SetupAssistantState::reminder_dismissed),
                            json::optional("completed", &SetupAssistantState::completed));
    }
};

struct SetupAssistantStateResponse {
    SetupAssistantState state;

    static constexpr auto fields() { return json::fields(json::required("state", &SetupAssistantStateResponse::state)); }
};

constexpr auto setupStateTimeout = std::chrono::seconds(4);

} // namespace

boost::asio::awaitable<void> SetupAssistantPendingStateModel::loadFromBackend(APIClient& client)
{
    isLoading.set(true);
    lastLoadError.set(std::nullopt);
    APIRequest request;
    request.path = "/setup-assistant/state";
    request.timeout = setupStateTimeout;
    request.waitsForBackend = false;
    std::optional<std::string> failure;
    std::optional<SetupAssistantState> state;
    try {
        auto answer = co_await client.send(std::move(request));
        if (answer.status < 200 || answer.status > 299)
            failure = requestFailedText;
        else
            state = json::decodeJSON<SetupAssistantStateResponse>(answer.body).state;
    } catch (const APIError& error) {
        failure = error.kind() == APIError::Kind::invalidURL ? std::string(invalidURLText) : std::string(error.what());
    } catch (const std::exception& error) {
        // Sending and decoding failures alike: their own description.
        failure = error.what();
    }
    if (state) {
        pendingSetupAssistant.set(state->pending_setup_assistant.value_or(false));
        reminderDismissed.set(state->reminder_dismissed.value_or(false));
        setupCompleted.set(state->completed.value_or(false));
    }
    lastLoadError.set(std::move(failure));
    isLoading.set(false);
}

boost::asio::awaitable<void> SetupAssistantPendingStateModel::dismissReminder(APIClient& client)
{
    auto request = APIRequest::json("POST", "/setup-assistant/state/dismiss-reminder", "{}", setupStateTimeout);
    request.waitsForBackend = false;
    try {
        auto answer = co_await client.send(std::move(request));
        if (answer.status >= 200 && answer.status <= 299)
            reminderDismissed.set(true);
    } catch (const std::exception&) {
        // Not reachable: the reminder stays.
    }
}

} // namespace nuvlo
