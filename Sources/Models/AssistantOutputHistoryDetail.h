// One stored output of the writing assistant in full, with its refinements.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/AssistantSessionRefinementEntry.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AssistantOutputHistoryDetail {
    std::int64_t id = 0;
    std::string outputType;
    std::optional<std::string> inputModality;
    std::string outputText;
    std::optional<std::string> contextText;
    std::optional<std::string> explanationText;
    std::optional<std::string> modelName;
    std::string timestamp;
    std::string status;
    std::int64_t refinementCount = 0;
    std::vector<AssistantSessionRefinementEntry> refinements;
    std::optional<std::string> appName;
    std::optional<std::string> windowTitle;
    std::optional<std::string> screenCapturePath;
    std::optional<std::string> textSelection;
    std::optional<std::string> userRequest;
    std::optional<std::int64_t> processingTimeMs;
    bool wasInserted = false;
    std::optional<std::int64_t> userRating;
    std::optional<std::string> userFeedback;

    static constexpr auto fields()
    {
        using T = AssistantOutputHistoryDetail;
        return json::fields(json::required("id", &T::id), json::required("output_type", &T::outputType),
                            json::optional("input_modality", &T::inputModality),
                            json::required("output_text", &T::outputText),
                            json::optional("context_text", &T::contextText),
                            json::optional("explanation_text", &T::explanationText),
                            json::optional("model_name", &T::modelName), json::required("timestamp", &T::timestamp),
                            json::required("status", &T::status),
                            json::required("refinement_count", &T::refinementCount),
                            json::required("refinements", &T::refinements), json::optional("app_name", &T::appName),
                            json::optional("window_title", &T::windowTitle),
                            json::optional("screen_capture_path", &T::screenCapturePath),
                            json::optional("text_selection", &T::textSelection),
                            json::optional("user_request", &T::userRequest),
                            json::optional("processing_time_ms", &T::processingTimeMs),
                            json::required("was_inserted", &T::wasInserted),
                            json::optional("user_rating", &T::userRating),
                            json::optional("user_feedback", &T::userFeedback));
    }
};

} // namespace nuvlo
