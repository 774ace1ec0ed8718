#include "App/Meeting/Windows/CompanionAssistantSessionRequest.h"

#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo::meeting {

std::optional<CompanionAssistantSessionRequest> CompanionAssistantSessionRequest::fromPayload(
    const boost::json::object& payload)
{
    const auto* instruction = payload.if_contains("instruction");
    if (!instruction || !instruction->is_string())
        return std::nullopt;
    const std::string trimmed(trimmingWhiteSpace(instruction->get_string()));
    if (trimmed.empty() || characterCount(trimmed) > instructionLimit)
        return std::nullopt;
    std::string context;
    if (const auto* given = payload.if_contains("contextText")) {
        if (!given->is_string())
            return std::nullopt;
        context = characterPrefix(trimmingWhiteSpace(given->get_string()), contextLimit);
    }
    return CompanionAssistantSessionRequest{trimmed, context.empty() ? defaultContextText : context};
}

} // namespace nuvlo::meeting
