#include "Settings/ReasoningMemory/ReasoningSettingsViewModel.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/DecodingError.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/ModelCatalogue.h"
#include "Services/Settings/ModelSettingsWriter.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo {

namespace {

constexpr const char* modelSettingsPath = "/settings/models";

std::string reasoningFailureText(const char* prefix, const std::exception_ptr& failure)
{
    return prefix + runtime::describeFailure(failure, "Unknown error");
}

const char* catalogueFailurePrefix(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const json::DecodingError&) {
        return "Failed to decode response: ";
    } catch (...) {
        return "Failed to load models: ";
    }
}

ReasoningSettingsModel modelSettingsFrom(const std::string& body)
{
    return json::decodeJSON<ReasoningSettingsResponse>(body, json::KeyDecodingStrategy::convertFromSnakeCase).settings;
}

bool containsModel(const std::vector<ReasoningModelInfo>& models, const std::string& id)
{
    return std::ranges::any_of(models, [&](const auto& model) { return model.id == id; });
}

} // namespace

ReasoningSettingsViewModel::ReasoningSettingsViewModel(APIClient& client, std::shared_ptr<ModelSettingsWriter> writer)
    : client_(client)
    , writer_(std::move(writer))
{
}

boost::asio::awaitable<ReasoningSettingsModel> ReasoningSettingsViewModel::loadModelSettings()
{
    co_return modelSettingsFrom(co_await client_.get(modelSettingsPath));
}

boost::asio::awaitable<std::string> ReasoningSettingsViewModel::readInOrder(const char* path)
{
    std::function<boost::asio::awaitable<std::string>()> read = [this, path] { return client_.get(path); };
    auto reading = orderOf(path).load(std::move(read));
    co_return co_await std::move(reading);
}

LoadChangeOrder& ReasoningSettingsViewModel::orderOf(const char* path) const
{
    return client_.settingsCaches().orders.of(path);
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::loadReasoningModels()
{
    isLoading = true;
    error.reset();
    std::exception_ptr failure;
    try {
        auto local = ModelCatalogue::installedReasoningModels(co_await client_.get("/models/installed"));
        ModelCatalogue::sortByName(local);
        auto listed = ModelCatalogue::listedAPIReasoningModels(co_await client_.get("/settings/api_models/reasoning"));
        std::vector<ReasoningModelInfo> api;
        std::vector<ReasoningModelInfo> custom;
        for (auto& model : listed)
            (model.provider == "custom" ? custom : api).push_back(std::move(model));
        const auto settings = modelSettingsFrom(co_await readInOrder(modelSettingsPath));
        applyModelSettings(settings);
        localModels = std::move(local);
        apiModels = std::move(api);
        customModels = std::move(custom);
        useApiModels = settings.useApiModels;
        selectedModelId = selectionFor(settings);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        error = reasoningFailureText(catalogueFailurePrefix(failure), failure);
    isLoading = false;
}

void ReasoningSettingsViewModel::applyModelSettings(const ReasoningSettingsModel& settings)
{
    closeAssistantSessionOnInsert = settings.closeAssistantSessionOnInsert;
    assistantOutputPasteMode = settings.assistantOutputPasteMode;
    useRegionSelection = settings.useRegionSelection;
    modelUnloadDelaySeconds = settings.persistenceDuration;
    keepModelLoadedWhileWindowOpen = settings.keepLoadedWhileWindowOpen.value_or(true);
}

std::string ReasoningSettingsViewModel::selectionFor(const ReasoningSettingsModel& settings) const
{
    const auto& wanted = settings.reasoningModel;
    if (containsModel(localModels, wanted))
        return wanted;
    if (settings.useApiModels) {
        if (containsModel(apiModels, wanted) || containsModel(customModels, wanted))
            return wanted;
        if (!apiModels.empty())
            return apiModels.front().id;
        if (!customModels.empty())
            return customModels.front().id;
    }
    return localModels.empty() ? std::string() : localModels.front().id;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateSelectedModel(std::string modelId)
{
    std::exception_ptr failure;
    std::optional<std::string> stored;
    const auto underWay = orderOf(modelSettingsPath).beginChange();
    try {
        boost::json::object change{{"reasoning_model", modelId}};
        co_await writer_->write(std::move(change));
        stored = (co_await loadModelSettings()).reasoningModel;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        error = reasoningFailureText("Failed to update the reasoning model: ", failure);
    else if (stored != modelId)
        error = "The reasoning model was not updated.";
    else
        selectedModelId = std::move(modelId);
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::loadAllSettings()
{
    isLoading = true;
    error.reset();
    co_await loadReasoningModels();
    co_await loadAssistantSessionSettings();
    co_await loadAgentTaskSettings();
    co_await loadAgentTaskChainExpansion();
    co_await loadConversationSettings();
    isLoading = false;
}

} // namespace nuvlo
