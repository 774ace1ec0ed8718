// The proactive-suggestion evaluator's state. Times are the backend's texts, unparsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AmbientSuggestionStatusResponse {
    bool initialized = false;
    bool enabled = false;
    std::optional<bool> isRunning;
    std::optional<double> frequencyMinutes;
    std::optional<double> frequencySeconds;
    std::optional<std::string> evaluationModel;
    std::optional<std::string> mode;
    std::optional<std::vector<std::string>> enabledCapabilities;
    std::optional<std::vector<std::string>> autoExecuteCapabilities;
    std::optional<double> minimumConfidence;
    std::optional<double> cooldownMinutes;
    std::optional<bool> allowCloudEvaluation;
    std::optional<bool> isEvaluating;
    std::optional<std::string> evaluationStartedAt;
    std::optional<std::string> lastEvaluationCompletedAt;
    std::optional<std::string> nextEvaluationTime;
    std::optional<std::string> lastCaptureTime;
    std::optional<std::int64_t> openSuggestionsCount;
    std::optional<std::string> lastStatusMessage;

    static constexpr auto fields()
    {
        using T = AmbientSuggestionStatusResponse;
        return json::fields(json::required("initialized", &T::initialized), json::required("enabled", &T::enabled),
                            json::optional("is_running", &T::isRunning),
                            json::optional("frequency_minutes", &T::frequencyMinutes),
                            json::optional("frequency_seconds", &T::frequencySeconds),
                            json::optional("evaluation_model", &T::evaluationModel), json::optional("mode", &T::mode),
                            json::optional("enabled_capabilities", &T::enabledCapabilities),
                            json::optional("auto_execute_capabilities", &T::autoExecuteCapabilities),
                            json::optional("minimum_confidence", &T::minimumConfidence),
                            json::optional("cooldown_minutes", &T::cooldownMinutes),
                            json::optional("allow_cloud_evaluation", &T::allowCloudEvaluation),
                            json::optional("is_evaluating", &T::isEvaluating),
                            json::optional("evaluation_started_at", &T::evaluationStartedAt),
                            json::optional("last_evaluation_completed_at", &T::lastEvaluationCompletedAt),
                            json::optional("next_evaluation_time", &T::nextEvaluationTime),
                            json::optional("last_capture_time", &T::lastCaptureTime),
                            json::optional("open_suggestions_count", &T::openSuggestionsCount),
                            json::optional("last_status_message", &T::lastStatusMessage));
    }
};

} // namespace nuvlo
