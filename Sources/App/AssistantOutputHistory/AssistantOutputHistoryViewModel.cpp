#include "App/AssistantOutputHistory/AssistantOutputHistoryViewModel.h"

#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AssistantOutputHistory/AssistantOutputHistoryAPI.h"

namespace nuvlo {

APIClient& AssistantOutputHistoryViewModel::api() const { return client_ ? *client_ : APIClient::shared(); }

boost::asio::awaitable<void> AssistantOutputHistoryViewModel::resumeRefinement(std::int64_t id, std::string outputType,
                                                                               AssistantSessionRefinementInput input)
{
    if (outputType != "assistant_session") {
        errorMessage.set(std::string(legacyOutputMessage));
        co_return;
    }
    auto* client = client_;
    std::optional<AssistantSessionRehydrateResponse> response;
    try {
        response = co_await rehydrateAssistantSession(api(), id);
    } catch (const std::exception&) {
        // The failure's own text is not shown.
    }
    if (!response) {
        errorMessage.set(std::string(resumeFailedMessage));
        co_return;
    }
    AssistantSessionWindowController::show(*response, input, client);
}

} // namespace nuvlo
