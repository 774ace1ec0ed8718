#include "Services/APIClient/APIError.h"

#include <fmt/format.h>

#include "Platform/JSON/JSONParser.h"
#include "Platform/Network/NetworkError.h"
#include "Platform/Runtime/Cancellation.h"
#include "Support/LogRedactor.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

std::string messageFor(APIError::Kind kind, std::optional<std::int64_t> statusCode, const std::string& payload)
{
    switch (kind) {
    case APIError::Kind::connectionFailed:
        return "Could not reach the Nuvlo backend: " + payload;
    case APIError::Kind::decodingFailed:
        return "Could not parse the Nuvlo backend's response: " + payload;
    case APIError::Kind::serverError:
        return fmt::format("The Nuvlo backend returned an error (HTTP {}).", statusCode.value_or(0));
    case APIError::Kind::serverMessage:
        return payload;
    case APIError::Kind::invalidResponse:
        return "The Nuvlo backend returned a response that could not be understood.";
    case APIError::Kind::backendNotAvailable:
        return "The Nuvlo backend is not available right now.";
    case APIError::Kind::invalidURL:
        return "Could not build a valid request URL.";
    }
    return {};
}

std::string describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

} // namespace

APIError::APIError(Kind kind, std::optional<std::int64_t> statusCode, std::string payload)
    : kind_(kind)
    , statusCode_(statusCode)
    // A peer's text (the backend's detail, a failure's description) is redacted here, once, so
    // every log line, alert and page that shows the error shows it redacted.
    , payload_(LogRedactor::text(payload))
    , message_(messageFor(kind_, statusCode_, payload_))
{
}

APIError APIError::connectionFailed(std::string text) { return {Kind::connectionFailed, std::nullopt, std::move(text)}; }

APIError APIError::decodingFailed(std::string failureDescription)
{
    return {Kind::decodingFailed, std::nullopt, std::move(failureDescription)};
}

APIError APIError::serverError(std::int64_t statusCode) { return {Kind::serverError, statusCode, {}}; }

APIError APIError::serverMessage(std::int64_t statusCode, std::string message)
{
    return {Kind::serverMessage, statusCode, std::move(message)};
}

APIError APIError::invalidResponse() { return {Kind::invalidResponse, std::nullopt, {}}; }

APIError APIError::backendNotAvailable() { return {Kind::backendNotAvailable, std::nullopt, {}}; }

APIError APIError::invalidURL() { return {Kind::invalidURL, std::nullopt, {}}; }

APIError APIError::connectionFailed(const std::exception_ptr& failure)
{
    if (runtime::isCancellation(failure)) {
        auto cancelled = connectionFailed(std::string("the request was canceled before it finished"));
        cancelled.cancelled_ = true;
        return cancelled;
    }
    return connectionFailed(describe(failure));
}

APIError APIError::serverFailure(std::int64_t statusCode, std::string_view body)
{
    const auto parsed = json::tryParse(body);
    const auto* object = parsed ? parsed->if_object() : nullptr;
    const auto* detail = object ? object->if_contains("detail") : nullptr;
    if (!detail)
        return serverError(statusCode);
    if (const auto* text = detail->if_string()) {
        if (!trimmingWhiteSpace(*text).empty())
            return serverMessage(statusCode, std::string(*text));
        return serverError(statusCode);
    }
    const auto* details = detail->if_object();
    const auto* message = details ? details->if_contains("message") : nullptr;
    if (!message || !message->is_string() || trimmingWhiteSpace(message->get_string()).empty())
        return serverError(statusCode);
    std::string wording(trimmingWhiteSpace(message->get_string()));
    if (const auto* action = details->if_contains("user_action_required"); action && action->is_string()) {
        if (const auto step = trimmingWhiteSpace(action->get_string()); !step.empty())
            wording.append(" ").append(step);
    }
    return serverMessage(statusCode, std::move(wording));
}

} // namespace nuvlo
