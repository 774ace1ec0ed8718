// The user's proactive-suggestion settings while the settings window shows them, each change
// written to the backend, and the models that may evaluate. `settings` holds the last record the
// backend sent; `statusMessage` the outcome of the last load or save (callers clear it first and
// count a text with "Error" as a failure). No operation fails to its caller. Main thread only.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/ActivityCaptureModelInfo.h"
#include "Models/AmbientSuggestionSettingsData.h"
#include "Models/AmbientSuggestionSettingsUpdate.h"
#include "Settings/Shell/FeatureSwitchSettings.h"

namespace nuvlo {

class AmbientSuggestionSettingsViewModel : public FeatureSwitchSettings<AmbientSuggestionSettingsData> {
public:
    static constexpr std::string_view logContext = "AmbientSuggestionSettings";
    static constexpr double maximumFrequencySeconds = 3600;

    explicit AmbientSuggestionSettingsViewModel(APIClient& client);

    double frequencySeconds = 120.0;
    std::string evaluationModel;
    std::string mode = "suggestion_only";
    std::set<std::string> enabledCapabilities{"assistant_session"};
    std::set<std::string> autoExecuteCapabilities;
    double minimumConfidence = 0.75;
    double cooldownMinutes = 30.0;
    // One name a line.
    std::string excludedAppNamesText;
    bool isLoading = false;
    bool isSaving = false;
    // Local models first, each kind by display name.
    std::vector<ActivityCaptureModelInfo> availableModels;

    std::vector<ActivityCaptureModelInfo> localModels() const;
    std::vector<ActivityCaptureModelInfo> apiModels() const;
    // A chosen evaluator that is not among the available models.
    bool selectedEvaluationModelIsUnavailable() const;
    // The lines of `excludedAppNamesText`, trimmed, without empty ones.
    std::vector<std::string> excludedAppNames() const;

    // The models, then the settings; an empty evaluator becomes the first model, unsaved.
    boost::asio::awaitable<void> load();
    // Each saves only its own keys and shows the backend's answer; a refusal restores what was shown.
    boost::asio::awaitable<void> updateAmbientSuggestionsEnabled(bool value);
    boost::asio::awaitable<void> updateAmbientSuggestionFrequencySeconds(double seconds);
    boost::asio::awaitable<void> updateAmbientSuggestionMinimumConfidence(double confidence);
    boost::asio::awaitable<void> updateAmbientSuggestionMode(std::string mode);
    boost::asio::awaitable<void> updateAmbientSuggestionEvaluationModel(std::string modelId);
    boost::asio::awaitable<void> updateAmbientSuggestionCooldownMinutes(double minutes);
    boost::asio::awaitable<void> updateAmbientSuggestionExcludedAppNames(std::vector<std::string> names);
    boost::asio::awaitable<void> updateAmbientSuggestionEnabledCapability(std::string capability, bool enabled);
    boost::asio::awaitable<void> updateAmbientSuggestionAutoExecuteCapability(std::string capability, bool enabled);

    // Disabling a capability also stops it running unasked; running unasked also enables it.
    void setCapability(const std::string& capability, bool enabled);
    void setAutoExecuteCapability(const std::string& capability, bool enabled);

private:
    // False, with the status text, when either list could not be read.
    boost::asio::awaitable<bool> loadEvaluatorModels();
    boost::asio::awaitable<void> updateAmbientSuggestionSettings(AmbientSuggestionSettingsUpdate change, std::string success,
                                                                 std::string failure, std::function<void()> revert = {});
    void apply(const AmbientSuggestionSettingsData& data);
    void setStatus(std::string text, bool isError);

    bool isApplyingRemoteSettings_ = false;
    bool savesRefusedDuringLoad_ = false;
};

} // namespace nuvlo
