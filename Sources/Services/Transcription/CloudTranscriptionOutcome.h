// What the cloud-transcription channel gives its pane: the backend's JSON object, or a message to
// show the user unchanged.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include <boost/json/object.hpp>

namespace nuvlo {

class CloudTranscriptionOutcome {
public:
    // A failure without a message; what asynchronous results need to start from.
    CloudTranscriptionOutcome() = default;
    static CloudTranscriptionOutcome success(boost::json::object object);
    static CloudTranscriptionOutcome failure(std::string message);

    // A 2xx answer with a JSON object is a success; every other answer a failure worded for the
    // user: the backend's non-empty "detail" text with its secrets redacted, or a fixed text.
    static CloudTranscriptionOutcome decode(int statusCode, std::string_view data);

    bool isSuccess() const { return std::holds_alternative<boost::json::object>(value_); }
    // Only for a success.
    const boost::json::object& object() const { return std::get<boost::json::object>(value_); }
    // Only for a failure.
    const std::string& message() const { return std::get<std::string>(value_); }

    friend bool operator==(const CloudTranscriptionOutcome&, const CloudTranscriptionOutcome&) = default;

private:
    explicit CloudTranscriptionOutcome(std::variant<boost::json::object, std::string> value);

    std::variant<boost::json::object, std::string> value_{std::string()};
};

} // namespace nuvlo
