// A risky change the backend wants confirmed: it answers 428 with a prompt; once the user agrees,
// the same request goes again, marked as confirmed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Services/APIClient/APIRequest.h"

namespace nuvlo::platform {
class AlertFactory;
}

namespace nuvlo {

struct ExecutionApprovalRiskPrompt {
    std::string title;
    std::string message;
    bool operator==(const ExecutionApprovalRiskPrompt&) const = default;
};

class ExecutionApprovalRiskConfirmationError : public std::runtime_error {
public:
    ExecutionApprovalRiskConfirmationError()
        : std::runtime_error("The change was not confirmed.")
    {
    }
};

struct ExecutionApprovalRiskConfirmation {
    // Runs on the main thread; true to go ahead.
    using Confirm = std::function<boost::asio::awaitable<bool>(ExecutionApprovalRiskPrompt)>;
    // One exchange of any method and time-out: APIClient::send.
    using Send = std::function<boost::asio::awaitable<APIResponse>(APIRequest)>;

    // Sends once; a confirmation demand is asked through `confirm`, or a modal alert when there is
    // none, and a confirmed request is sent once more. Declining fails with the error above.
    static boost::asio::awaitable<APIResponse> send(APIRequest request, Send send, Confirm confirm,
                                                    std::shared_ptr<platform::AlertFactory> alerts);

    // The prompt of a 428 answer's body, when it is a confirmation demand.
    static std::optional<ExecutionApprovalRiskPrompt> prompt(int status, const std::string& body);
};

} // namespace nuvlo
