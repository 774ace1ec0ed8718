// A companion suggestion the page asks to follow up in the writing assistant.
#pragma once

#include <optional>
#include <string>

#include <boost/json/object.hpp>

namespace nuvlo::meeting {

struct CompanionAssistantSessionRequest {
    static constexpr const char* applicationName = "Rirezuduz Ididevodi";
    static constexpr const char* defaultContextText = "Opened from a Rirezuduz Ididevodi suggestion.";
    static constexpr std::size_t instructionLimit = 2000;
    static constexpr std::size_t contextLimit = 4000;

    std::string instruction;
    std::string contextText;

    // None unless "instruction", trimmed, holds 1 to 2000 characters and "contextText", when
    // present, is a text (trimmed and cut to 4000 characters).
    static std::optional<CompanionAssistantSessionRequest> fromPayload(const boost::json::object& payload);
};

} // namespace nuvlo::meeting
