// The one error of the backend client, with the message the user sees for each case.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Runtime/Cancellation.h"

namespace nuvlo {

class APIError : public std::exception, public runtime::CancellationClassified {
public:
    enum class Kind { connectionFailed, decodingFailed, serverError, serverMessage, invalidResponse, backendNotAvailable, invalidURL };

    static APIError connectionFailed(std::string text);
    static APIError decodingFailed(std::string failureDescription);
    static APIError serverError(std::int64_t statusCode);
    static APIError serverMessage(std::int64_t statusCode, std::string message);
    static APIError invalidResponse();
    static APIError backendNotAvailable();
    static APIError invalidURL();

    // A sending failure as the user should read it; a cancelled request says so.
    static APIError connectionFailed(const std::exception_ptr& failure);
    // An error answer, worded by the backend's "detail" where it gives one.
    static APIError serverFailure(std::int64_t statusCode, std::string_view body);

    Kind kind() const { return kind_; }
    std::optional<std::int64_t> statusCode() const { return statusCode_; }
    // The payload text: the connection failure, the decoding failure or the server's message,
    // its secrets redacted.
    const std::string& payload() const { return payload_; }
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    // A request cancelled before it finished: worded for the user, still a cancellation.
    bool isCancellation() const noexcept override { return cancelled_; }

private:
    APIError(Kind kind, std::optional<std::int64_t> statusCode, std::string payload);

    Kind kind_;
    std::optional<std::int64_t> statusCode_;
    std::string payload_;
    std::string message_;
    bool cancelled_ = false;
};

} // namespace nuvlo
