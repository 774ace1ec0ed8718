// The backend's model settings, the "settings" of /settings/models (keys in snake case on the
// wire). Every field is required except keepLoadedWhileWindowOpen; a paste mode outside the three
// values fails the record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"
#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

// When the writing assistant pastes a finished draft into the application it started from.
enum class AssistantOutputPasteMode { always, automatic, never };

constexpr std::array<json::RawCase<AssistantOutputPasteMode>, 3> rawCases(AssistantOutputPasteMode)
{
    return {{{AssistantOutputPasteMode::always, "always"},
             {AssistantOutputPasteMode::automatic, "auto"},
             {AssistantOutputPasteMode::never, "never"}}};
}

struct ReasoningSettingsModel {
    std::int64_t persistenceDuration = 0;
    std::optional<bool> keepLoadedWhileWindowOpen;
    std::string visionModel;
    std::string languageModel;
    std::string reasoningModel;
    std::string transcriptionModel;
    bool useApiModels = false;
    // After a pasted draft the writing assistant closes; a hot-key press over a finished draft
    // starts a new session instead of a refinement.
    bool closeAssistantSessionOnInsert = false;
    AssistantOutputPasteMode assistantOutputPasteMode = AssistantOutputPasteMode::never;
    // A new session takes its screenshot from a region the user selects.
    bool useRegionSelection = false;

    static constexpr auto fields()
    {
        using T = ReasoningSettingsModel;
        return json::fields(json::required("persistenceDuration", &T::persistenceDuration),
                            json::optional("keepLoadedWhileWindowOpen", &T::keepLoadedWhileWindowOpen),
                            json::required("visionModel", &T::visionModel),
                            json::required("languageModel", &T::languageModel),
                            json::required("reasoningModel", &T::reasoningModel),
                            json::required("transcriptionModel", &T::transcriptionModel),
                            json::required("useApiModels", &T::useApiModels),
                            json::required("closeAssistantSessionOnInsert", &T::closeAssistantSessionOnInsert),
                            json::required("assistantOutputPasteMode", &T::assistantOutputPasteMode),
                            json::required("useRegionSelection", &T::useRegionSelection));
    }
};

} // namespace nuvlo
