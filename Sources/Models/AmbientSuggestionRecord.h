// One proactive suggestion as the backend sends it (snake_case keys). The client reads only the
// identity, capability, application, instruction, context and outcome; the rest goes on to the
// suggestions page unchanged.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AmbientSuggestionRecord {
    std::string suggestionId;
    // As the backend wrote it; never parsed.
    std::string createdAt;
    std::string contentFingerprint;
    std::optional<std::string> sourceIdentifier;
    std::string appName;
    std::string windowTitle;
    // "agent_task" or "assistant_session".
    std::string capability;
    std::string suggestionType;
    std::string title;
    std::string summary;
    std::optional<std::string> details;
    std::optional<std::string> proposedRequest;
    std::string instruction;
    std::string contextText;
    double confidence = 0;
    // "suggested" while the suggestion is open.
    std::string outcome;
    bool autoExecuteEligible = false;

    static constexpr auto fields()
    {
        using T = AmbientSuggestionRecord;
        return json::fields(
            json::required("suggestion_id", &T::suggestionId), json::required("created_at", &T::createdAt),
            json::required("content_fingerprint", &T::contentFingerprint),
            json::optional("source_identifier", &T::sourceIdentifier), json::required("app_name", &T::appName),
            json::required("window_title", &T::windowTitle), json::required("capability", &T::capability),
            json::required("suggestion_type", &T::suggestionType), json::required("title", &T::title),
            json::required("summary", &T::summary), json::optional("details", &T::details),
            json::optional("proposed_request", &T::proposedRequest), json::required("instruction", &T::instruction),
            json::required("context_text", &T::contextText), json::required("confidence", &T::confidence),
            json::required("outcome", &T::outcome), json::required("auto_execute_eligible", &T::autoExecuteEligible));
    }
};

} // namespace nuvlo
