#include "Settings/ProactiveSuggestions/AmbientSuggestionSettingsViewModel.h"

#include <algorithm>
#include <exception>

#include <boost/algorithm/string/join.hpp>

#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/ModelCatalogue.h"
#include "Services/ProactiveSuggestions/AmbientSuggestionsAPI.h"
#include "Settings/ProactiveSuggestions/AmbientSuggestionStatusItem.h"
#include "Settings/ReasoningMemory/MemoryModelOptions.h"
#include "Support/DecimalText.h"
#include "Support/Installed.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

std::vector<std::string> sortedCapabilities(const std::set<std::string>& capabilities)
{
    return {capabilities.begin(), capabilities.end()};
}

} // namespace

AmbientSuggestionSettingsViewModel::AmbientSuggestionSettingsViewModel(APIClient& client)
    : FeatureSwitchSettings(client, "Proactive Suggestions")
{
}

std::vector<ActivityCaptureModelInfo> AmbientSuggestionSettingsViewModel::localModels() const
{
    std::vector<ActivityCaptureModelInfo> models;
    std::ranges::copy_if(availableModels, std::back_inserter(models), [](const auto& model) { return model.isLocal; });
    return models;
}

std::vector<ActivityCaptureModelInfo> AmbientSuggestionSettingsViewModel::apiModels() const
{
    std::vector<ActivityCaptureModelInfo> models;
    std::ranges::copy_if(availableModels, std::back_inserter(models), [](const auto& model) { return !model.isLocal; });
    return models;
}

bool AmbientSuggestionSettingsViewModel::selectedEvaluationModelIsUnavailable() const
{
    return !evaluationModel.empty() &&
           std::ranges::none_of(availableModels, [this](const auto& model) { return model.id == evaluationModel; });
}

std::vector<std::string> AmbientSuggestionSettingsViewModel::excludedAppNames() const
{
    std::vector<std::string> names;
    std::string_view rest = excludedAppNamesText;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const auto name = trimmingWhiteSpace(rest.substr(0, end));
        if (!name.empty())
            names.emplace_back(name);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return names;
}

void AmbientSuggestionSettingsViewModel::setStatus(std::string text, bool isError)
{
    auto& log = DevLogger::shared();
    if (isError)
        log.error(text, logContext);
    else
        log.info(text, logContext);
    statusMessage = std::move(text);
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::load()
{
    DevLogger::shared().info("Loading Proactive Suggestions settings", logContext);
    isLoading = true;
    savesRefusedDuringLoad_ = false;
    // The load shows what it loaded, not what an earlier save said.
    statusMessage.reset();
    // The load's own outcome; a save refused meanwhile answers its caller, not the load's.
    std::optional<std::string> outcome;
    auto models = loadEvaluatorModels();
    if (!co_await std::move(models))
        outcome = statusMessage;
    auto reading = loadedWith(getAmbientSuggestionSettings(client_));
    if (co_await std::move(reading)) {
        const auto loaded = *settings;
        apply(loaded);
        DevLogger::shared().info("Loaded Proactive Suggestions settings: enabled=" + std::string(enabled ? "true" : "false") +
                                     ", evaluator=" + evaluationModel +
                                     ", frequencySeconds=" + decimalTextWithFraction(frequencySeconds),
                                 logContext);
        if (selectedEvaluationModelIsUnavailable()) {
            outcome = statusMessage = "Selected evaluator model is not currently available: " + evaluationModel;
            DevLogger::shared().warning(*statusMessage, logContext);
        }
    } else {
        outcome = statusMessage;
        DevLogger::shared().error(statusMessage.value_or(""), logContext);
    }
    if (evaluationModel.empty()) {
        const auto local = localModels();
        if (!local.empty())
            evaluationModel = local.front().id;
        else if (!availableModels.empty())
            evaluationModel = availableModels.front().id;
    }
    if (savesRefusedDuringLoad_)
        statusMessage = outcome;
    isLoading = false;
}

boost::asio::awaitable<bool> AmbientSuggestionSettingsViewModel::loadEvaluatorModels()
{
    std::exception_ptr failure;
    std::vector<ReasoningModelInfo> models;
    try {
        auto installedRead = client_.get("/models/installed");
        const auto installed = co_await std::move(installedRead);
        models = ModelCatalogue::installedReasoningModels(installed);
        auto cloudRead = client_.get("/settings/api_models/reasoning");
        const auto cloud = co_await std::move(cloudRead);
        auto api = ModelCatalogue::apiReasoningModels(cloud);
        if (ModelCatalogue::apiModelsEnabled(cloud))
            models.insert(models.end(), std::make_move_iterator(api.begin()), std::make_move_iterator(api.end()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        setStatus("Error loading Ambient evaluator models: " + runtime::describeFailure(failure, "Unknown error"), true);
        co_return false;
    }
    availableModels = modelChoicesLocalFirst(std::move(models));
    DevLogger::shared().info("Loaded " + std::to_string(availableModels.size()) + " Ambient evaluator models", logContext);
    co_return true;
}

void AmbientSuggestionSettingsViewModel::apply(const AmbientSuggestionSettingsData& data)
{
    isApplyingRemoteSettings_ = true;
    settings = data;
    enabled = data.enabled;
    frequencySeconds = data.frequencySeconds;
    evaluationModel = data.evaluationModel;
    mode = data.mode;
    enabledCapabilities = {data.enabledCapabilities.begin(), data.enabledCapabilities.end()};
    autoExecuteCapabilities = {data.autoExecuteCapabilities.begin(), data.autoExecuteCapabilities.end()};
    minimumConfidence = data.minimumConfidence;
    cooldownMinutes = data.cooldownMinutes;
    excludedAppNamesText = boost::algorithm::join(data.excludedAppNames, "\n");
    isApplyingRemoteSettings_ = false;
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::updateAmbientSuggestionSettings(AmbientSuggestionSettingsUpdate change,
                                                                                               std::string success,
                                                                                               std::string failure,
                                                                                               std::function<void()> revert)
{
    // Dropped during a load, the caller must not count the save as done.
    if (isLoading) {
        savesRefusedDuringLoad_ = true;
        statusMessage = failure + ": Proactive Suggestions settings are still loading.";
        co_return;
    }
    if (isApplyingRemoteSettings_)
        co_return;
    isSaving = true;
    DevLogger::shared().info("Updating Proactive Suggestions settings", logContext);
    std::exception_ptr error;
    try {
        auto writing = nuvlo::updateAmbientSuggestionSettings(client_, std::move(change));
        const auto updated = co_await std::move(writing);
        apply(updated);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        setStatus(std::move(success), false);
        const auto statusItem = Installed<AmbientSuggestionStatusItem>::get();
        auto refreshing = statusItem->refreshAmbientSuggestionState();
        co_await std::move(refreshing);
        isSaving = false;
        co_return;
    }
    if (revert) {
        isApplyingRemoteSettings_ = true;
        revert();
        isApplyingRemoteSettings_ = false;
    } else if (settings) {
        const auto loaded = *settings;
        apply(loaded);
    }
    // A cancelled save was not refused: it says nothing.
    if (!runtime::isCancellation(error))
        setStatus(failure + ": " + runtime::describeFailure(error, "Unknown error"), true);
    isSaving = false;
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::updateAmbientSuggestionsEnabled(bool value)
{
    AmbientSuggestionSettingsUpdate change;
    change.enabled = value;
    auto revert = [this, value] { enabled = settings ? settings->enabled : !value; };
    return updateAmbientSuggestionSettings(std::move(change),
                                           value ? "Proactive Suggestions enabled." : "Proactive Suggestions disabled.",
                                           "Error updating Proactive Suggestions enabled state", std::move(revert));
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::updateAmbientSuggestionFrequencySeconds(double seconds)
{
    frequencySeconds = std::clamp(seconds, 1.0, maximumFrequencySeconds);
    AmbientSuggestionSettingsUpdate change;
    change.frequencySeconds = frequencySeconds;
    return updateAmbientSuggestionSettings(std::move(change), "Proactive Suggestions frequency updated.",
                                           "Error updating Proactive Suggestions frequency");
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::updateAmbientSuggestionMinimumConfidence(double confidence)
{
    minimumConfidence = std::clamp(confidence, 0.0, 1.0);
    AmbientSuggestionSettingsUpdate change;
    change.minimumConfidence = minimumConfidence;
    return updateAmbientSuggestionSettings(std::move(change), "Proactive Suggestions confidence threshold updated.",
                                           "Error updating Proactive Suggestions confidence threshold");
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::updateAmbientSuggestionMode(std::string newMode)
{
    AmbientSuggestionSettingsUpdate change;
    change.mode = std::move(newMode);
    return updateAmbientSuggestionSettings(std::move(change), "Proactive Suggestions mode updated.",
                                           "Error updating Proactive Suggestions mode");
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::updateAmbientSuggestionEvaluationModel(std::string modelId)
{
    AmbientSuggestionSettingsUpdate change;
    change.evaluationModel = std::move(modelId);
    return updateAmbientSuggestionSettings(std::move(change), "Proactive Suggestions evaluator model updated.",
                                           "Error updating Proactive Suggestions evaluator model");
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::updateAmbientSuggestionCooldownMinutes(double minutes)
{
    AmbientSuggestionSettingsUpdate change;
    change.cooldownMinutes = minutes;
    return updateAmbientSuggestionSettings(std::move(change), "Proactive Suggestions cooldown updated.",
                                           "Error updating Proactive Suggestions cooldown");
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::updateAmbientSuggestionExcludedAppNames(std::vector<std::string> names)
{
    excludedAppNamesText = boost::algorithm::join(names, "\n");
    AmbientSuggestionSettingsUpdate change;
    change.excludedAppNames = excludedAppNames();
    return updateAmbientSuggestionSettings(std::move(change), "Proactive Suggestions exclusions updated.",
                                           "Error updating Proactive Suggestions exclusions");
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::updateAmbientSuggestionEnabledCapability(std::string capability,
                                                                                                        bool isEnabled)
{
    setCapability(capability, isEnabled);
    AmbientSuggestionSettingsUpdate change;
    change.enabledCapabilities = sortedCapabilities(enabledCapabilities);
    return updateAmbientSuggestionSettings(std::move(change), "Proactive Suggestions enabled capabilities updated.",
                                           "Error updating Proactive Suggestions enabled capabilities");
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::updateAmbientSuggestionAutoExecuteCapability(std::string capability,
                                                                                                            bool isEnabled)
{
    setAutoExecuteCapability(capability, isEnabled);
    AmbientSuggestionSettingsUpdate change;
    change.enabledCapabilities = sortedCapabilities(enabledCapabilities);
    change.autoExecuteCapabilities = sortedCapabilities(autoExecuteCapabilities);
    return updateAmbientSuggestionSettings(std::move(change), "Proactive Suggestions auto-execute capabilities updated.",
                                           "Error updating Proactive Suggestions auto-execute capabilities");
}

void AmbientSuggestionSettingsViewModel::setCapability(const std::string& capability, bool isEnabled)
{
    if (isEnabled) {
        enabledCapabilities.insert(capability);
    } else {
        enabledCapabilities.erase(capability);
        autoExecuteCapabilities.erase(capability);
    }
}

void AmbientSuggestionSettingsViewModel::setAutoExecuteCapability(const std::string& capability, bool isEnabled)
{
    if (isEnabled) {
        enabledCapabilities.insert(capability);
        autoExecuteCapabilities.insert(capability);
    } else {
        autoExecuteCapabilities.erase(capability);
    }
}

} // namespace nuvlo
