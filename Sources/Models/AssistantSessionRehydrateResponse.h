// A live writing-assistant session made again from a stored output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AssistantSessionRehydrateResponse {
    std::string sessionId;
    std::int64_t assistantOutputId = 0;
    std::string outputText;
    std::optional<std::string> inputModality;
    std::optional<std::string> userRequest;
    std::optional<std::string> contextText;
    std::optional<std::string> explanationText;
    std::optional<std::string> modelName;
    std::optional<std::string> appName;
    std::int64_t refinementCount = 0;

    static constexpr auto fields()
    {
        using T = AssistantSessionRehydrateResponse;
        return json::fields(json::required("session_id", &T::sessionId),
                            json::required("assistant_output_id", &T::assistantOutputId),
                            json::required("output_text", &T::outputText),
                            json::optional("input_modality", &T::inputModality),
                            json::optional("user_request", &T::userRequest),
                            json::optional("context_text", &T::contextText),
                            json::optional("explanation_text", &T::explanationText),
                            json::optional("model_name", &T::modelName), json::optional("app_name", &T::appName),
                            json::required("refinement_count", &T::refinementCount));
    }
};

} // namespace nuvlo
