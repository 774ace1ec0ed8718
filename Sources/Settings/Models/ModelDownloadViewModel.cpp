#include "Settings/Models/ModelDownloadViewModel.h"

#include <algorithm>

#include <fmt/format.h>

#include "Platform/Bundle.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/IntegerValue.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/APIClient.h"
#include "Services/ModelManagement/ModelManagementAPI.h"
#include "Services/Settings/ModelSettingsWriter.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/LogRedactor.h"
#include "Support/TextChecks.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/Logging/DevLogger.h"
#include "Models/CanonicalText.h"

namespace nuvlo {

namespace {

std::string modelManagementSubsystem()
{
    const auto& bundle = platform::environment().mainBundle;
    return (bundle ? bundle->bundleIdentifier() : std::nullopt).value_or("com.nuvlo.client");
}

std::string failureText(const std::exception& error) { return LogRedactor::text(error.what()); }

// The families of the manifest as groups: each family's entries sorted by name (stable, by the
// names' canonical forms), families without variants left out.
ModelDownloadViewModel::Groups catalogueGroups(const std::map<std::string, ProviderType>& manifest)
{
    ModelDownloadViewModel::Groups groups;
    for (const auto& [modelType, family] : manifest) {
        std::vector<std::pair<std::string, ModelDownloadInfo>> keyed;
        for (const auto& [variantId, variant] : family.variants)
            keyed.emplace_back(canonicalComposition(variant.name),
                               ModelDownloadInfo::fromVariant(modelType, variantId, variant));
        if (keyed.empty())
            continue;
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        auto& entries = groups[modelType];
        for (auto& [key, entry] : keyed)
            entries.push_back(std::move(entry));
    }
    return groups;
}

} // namespace

std::shared_ptr<ModelDownloadViewModel> ModelDownloadViewModel::make(APIClient& client,
                                                                     std::shared_ptr<ModelSettingsWriter> writer)
{
    return std::shared_ptr<ModelDownloadViewModel>(new ModelDownloadViewModel(client, std::move(writer)));
}

ModelDownloadViewModel::ModelDownloadViewModel(APIClient& client, std::shared_ptr<ModelSettingsWriter> writer)
    : api_(client)
    , writer_(std::move(writer))
    , logger_(platform::environment().systemLog, modelManagementSubsystem(), "ModelManagement")
    , settingsOrder_(client.settingsCaches().orders.of("/settings/models"))
{
    logger_.info("📱 Initializing ModelDownloadViewModel");
}

ModelDownloadViewModel::~ModelDownloadViewModel() { tasks_.close(); }

bool ModelDownloadViewModel::isLocalVisionFallbackModelInstalled() const
{
    for (const auto& [group, entries] : modelGroups_)
        for (const auto& entry : entries)
            if (entry.id == localVisionFallbackModel && entry.status.isAvailable())
                return true;
    return false;
}

ModelDownloadInfo* ModelDownloadViewModel::findEntry(const std::string& id)
{
    for (auto& [group, entries] : modelGroups_)
        for (auto& entry : entries)
            if (entry.id == id)
                return &entry;
    return nullptr;
}

void ModelDownloadViewModel::setStatusEverywhere(const std::string& id, const ModelDownloadStatus& status)
{
    for (auto& [group, entries] : modelGroups_) {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.id == id; });
        if (found != entries.end())
            found->status = status;
    }
    announce();
}

void ModelDownloadViewModel::forgetDownload(const std::string& id)
{
    downloadProgress_.erase(id);
    downloadProgressMetadata_.erase(id);
    activeDownloads_.erase(id);
    // Nothing follows the download now, so no entry shows it running (a failed reload left it so).
    for (auto& [group, entries] : modelGroups_)
        for (auto& entry : entries)
            if (entry.id == id && entry.status.isDownloading())
                entry.status = ModelDownloadStatus::downloadable();
    announce();
}

boost::asio::awaitable<void> ModelDownloadViewModel::loadModels()
{
    logger_.info("🚀 Starting model refresh");
    logger_.info("📡 Making request to /models/available");
    std::optional<Groups> groups;
    try {
        const auto body = co_await fetchModelCatalogue(api_);
        DevLogger::shared().info("📚 Raw models response: " + LogRedactor::body(utf8OrPlaceholder(body, "unable to decode")),
                                 "ModelManagementUI");
        groups = catalogueGroups(json::decodeJSON<std::map<std::string, ProviderType>>(
            body, json::KeyDecodingStrategy::convertFromSnakeCase));
    } catch (const std::exception& error) {
        logger_.error(fmt::format("❌ Failed to load models: {}", failureText(error)));
        loadError_ = error.what();
        isLoaded_ = true;
        announce();
        co_return;
    }
    modelGroups_ = std::move(*groups);
    loadError_.reset();
    isLoaded_ = true;
    announce();
    co_await loadLocalVisionFallbackSettings();
    co_await loadReasoningFallbackSettings();
    co_await loadDeviceMemory();
    co_await restoreActiveDownloadsFromBackend();
}

boost::asio::awaitable<ModelDownloadViewModel::StatusCheck> ModelDownloadViewModel::checkModelStatus(ModelDownloadInfo model)
{
    const bool downloaded = co_await fetchModelIsDownloaded(api_, model.modelType, model.variantId);
    const auto size = co_await getModelSize(model);
    co_return StatusCheck{downloaded, size};
}

boost::asio::awaitable<std::int64_t> ModelDownloadViewModel::getModelSize(ModelDownloadInfo model)
{
    co_return co_await fetchModelSize(api_, model.modelType, model.variantId);
}

void ModelDownloadViewModel::updateModelStatus(const std::string& group, const std::string& model,
                                               const std::optional<StatusCheck>& status)
{
    const auto found = modelGroups_.find(group);
    if (found == modelGroups_.end())
        return;
    auto& entries = found->second;
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& info) { return info.name == model; });
    if (entry == entries.end() || !status)
        return;
    entry->status = status->first ? ModelDownloadStatus::available("") : ModelDownloadStatus::downloadable();
    entry->size = status->second;
    announce();
}

boost::asio::awaitable<boost::json::object> ModelDownloadViewModel::fetchModelSettingsDictionary()
{
    std::function<boost::asio::awaitable<boost::json::object>()> read = [this] { return ModelSettingsWriter::fetchSettings(api_); };
    auto loading = settingsOrder_.load(std::move(read));
    co_return co_await std::move(loading);
}

boost::asio::awaitable<void> ModelDownloadViewModel::loadLocalVisionFallbackSettings()
{
    boost::json::object settings;
    try {
        settings = co_await fetchModelSettingsDictionary();
    } catch (const std::exception& error) {
        logger_.error(fmt::format("❌ Failed to load local vision fallback settings: {}", failureText(error)));
        co_return;
    }
    const auto* enabled = settings.if_contains("local_vision_fallback_enabled");
    localVisionFallbackEnabled_ = enabled && enabled->is_bool() && enabled->get_bool();
    const auto* modelId = settings.if_contains("local_vision_model_id");
    localVisionModelId_ = modelId && modelId->is_string() ? std::string(modelId->get_string())
                                                          : std::string(localVisionFallbackModel);
    announce();
}

boost::asio::awaitable<void> ModelDownloadViewModel::loadReasoningFallbackSettings()
{
    boost::json::object settings;
    try {
        settings = co_await fetchModelSettingsDictionary();
    } catch (const std::exception& error) {
        logger_.error(fmt::format("❌ Failed to load reasoning fallback settings: {}", failureText(error)));
        co_return;
    }
    const auto* enabled = settings.if_contains("reasoning_fallback_enabled");
    reasoningFallbackEnabled_ = !enabled || !enabled->is_bool() || enabled->get_bool();
    const auto* modelId = settings.if_contains("reasoning_fallback_model_id");
    reasoningFallbackModelId_ = modelId && modelId->is_string() ? std::string(modelId->get_string()) : std::string();
    announce();
}

boost::asio::awaitable<void> ModelDownloadViewModel::loadDeviceMemory()
{
    try {
        const auto info = co_await getSystemInfo(api_);
        deviceMemoryGB_ = info.totalRamGB > 0 ? json::integerFromDouble<std::int64_t>(info.totalRamGB, json::Fraction::truncated)
                                              : std::nullopt;
        announce();
    } catch (const std::exception& error) {
        deviceMemoryGB_.reset();
        announce();
        logger_.error(fmt::format("❌ Failed to load device memory for model fit: {}", failureText(error)));
    }
}

boost::asio::awaitable<void> ModelDownloadViewModel::updateFallback(boost::json::object changes,
                                                                    std::string_view failureLine, bool vision)
{
    {
        const auto underWay = settingsOrder_.beginChange();
        bool written = false;
        try {
            auto overlay = changes;
            co_await writer_->write(std::move(overlay));
            written = true;
        } catch (const std::exception& error) {
            logger_.error(fmt::format("{}{}", failureLine, failureText(error)));
        }
        if (written) {
            if (vision) {
                localVisionFallbackEnabled_ = changes.at("local_vision_fallback_enabled").as_bool();
                localVisionModelId_ = localVisionFallbackModel;
            } else {
                reasoningFallbackEnabled_ = changes.at("reasoning_fallback_enabled").as_bool();
                reasoningFallbackModelId_ = changes.at("reasoning_fallback_model_id").as_string();
            }
            announce();
            co_return;
        }
    }
    // Read back once this change no longer holds the order's loads.
    if (vision)
        co_await loadLocalVisionFallbackSettings();
    else
        co_await loadReasoningFallbackSettings();
}

boost::asio::awaitable<void> ModelDownloadViewModel::updateLocalVisionFallback(bool enabled)
{
    boost::json::object changes{{"local_vision_fallback_enabled", enabled},
                                {"local_vision_model_id", std::string(localVisionFallbackModel)}};
    co_await updateFallback(std::move(changes), "❌ Failed to update local vision fallback: ", true);
}

boost::asio::awaitable<void> ModelDownloadViewModel::updateReasoningFallback(bool enabled, std::string modelId)
{
    boost::json::object changes{{"reasoning_fallback_enabled", enabled}, {"reasoning_fallback_model_id", modelId}};
    co_await updateFallback(std::move(changes), "❌ Failed to update reasoning fallback: ", false);
}

boost::asio::awaitable<void> ModelDownloadViewModel::downloadModel(ModelDownloadInfo model)
{
    debugPrint("🚨 STARTING DOWNLOAD for model: " + model.id);
    debugPrint(fmt::format("🚨 Model details: modelType='{}', variantId='{}', name='{}'", model.modelType,
                           model.variantId, model.name));
    debugPrint("🚨 CHECKING BACKEND AVAILABILITY");
    if (!api_.isBackendAvailable()) {
        debugPrint("🚨 BACKEND NOT AVAILABLE - cannot start download");
        setStatusEverywhere(model.id, ModelDownloadStatus::error("Backend not available"));
        co_return;
    }
    debugPrint("🚨 BACKEND IS AVAILABLE - proceeding with download");
    if (activeDownloads_.insert(model.id).second)
        announce();
    tasks_.spawn("model download request", requestDownload(weak_from_this(), std::move(model)));
}

boost::asio::awaitable<void> ModelDownloadViewModel::requestDownload(std::weak_ptr<ModelDownloadViewModel> weak,
                                                                     ModelDownloadInfo model)
{
    debugPrint("🚨 MAKING API POST REQUEST to /models/download");
    debugPrint(fmt::format("🚨 API request payload: model_type='{}', variant='{}'", model.modelType, model.variantId));
    auto* client = [&]() -> APIClient* {
        auto self = weak.lock();
        return self ? &self->api_ : nullptr;
    }();
    if (!client)
        co_return;
    std::optional<OperationResponse> response;
    std::string failure;
    try {
        auto answer = co_await startModelDownload(*client, model.modelType, model.variantId);
        response = std::move(answer);
    } catch (const std::exception& error) {
        failure = error.what();
        debugPrint("🚨 DOWNLOAD REQUEST FAILED for " + model.id + ": " + LogRedactor::text(failure));
        debugPrint(std::string("🚨 Error type: ") + (dynamic_cast<const APIError*>(&error) ? "APIError" : "Error"));
    }
    auto self = weak.lock();
    if (!self)
        co_return;
    if (!response) {
        self->updateModelDownloadState(false, model.id);
        self->activeDownloads_.erase(model.id);
        self->setStatusEverywhere(model.id, ModelDownloadStatus::error(failure));
        co_return;
    }
    // The page went meanwhile (its cleanup forgot the download): the next page reads the progress afresh.
    if (!self->activeDownloads_.contains(model.id))
        co_return;
    debugPrint("🚨 API RESPONSE RECEIVED successfully for " + model.id);
    debugPrint(response->details ? "🚨 Download response details: " + LogRedactor::text(*response->details)
                                 : std::string("🚨 No details returned from download request"));
    for (auto& [group, entries] : self->modelGroups_) {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.id == model.id; });
        if (found == entries.end())
            continue;
        found->status = ModelDownloadStatus::downloading(0);
        const auto changed = *found;
        self->announce();
        self->startPollingProgress(changed);
    }
}

boost::asio::awaitable<std::optional<std::string>> ModelDownloadViewModel::cancelDownload(ModelDownloadInfo model)
{
    logger_.info(fmt::format("🚫 Attempting to cancel download for model: {} ({})", model.id, model.name));
    logger_.info(fmt::format("📤 Sending cancel request to backend for {}", model.id));
    try {
        [[maybe_unused]] auto answer = co_await cancelModelDownload(api_, model.modelType, model.variantId);
        logger_.info(fmt::format("✅ Backend acknowledged cancel request for {}", model.id));
    } catch (const std::exception& error) {
        // The backend goes on downloading, so the download stays followed as it was.
        logger_.error(fmt::format("❌ Failed to send cancel request to backend for {}: {}", model.id, failureText(error)));
        co_return std::optional<std::string>(error.what());
    }
    if (const auto poll = progressTimers_.find(model.id); poll != progressTimers_.end()) {
        tasks_.cancel(poll->second.task);
        logger_.info(fmt::format("🔪 Canceled local progress streaming task for {}", model.id));
    }
    progressTimers_.erase(model.id);
    activeDownloads_.erase(model.id);
    downloadProgress_.erase(model.id);
    downloadProgressMetadata_.erase(model.id);
    if (auto* entry = findEntry(model.id)) {
        entry->status = ModelDownloadStatus::downloadable();
        logger_.info(fmt::format("🔄 Updated status of {} to downloadable after cancellation.", model.id));
    } else {
        logger_.error(fmt::format("⚠️ Could not find {} in modelGroups to update status after cancellation.", model.id));
    }
    announce();
    logger_.info(fmt::format("✅ Cancellation process completed for {}", model.id));
    co_return std::nullopt;
}

boost::asio::awaitable<void> ModelDownloadViewModel::deleteModel(ModelDownloadInfo model)
{
    if (activeDownloads_.erase(model.id))
        announce();
    try {
        [[maybe_unused]] auto answer = co_await nuvlo::deleteModel(api_, model.modelType, model.variantId);
    } catch (const std::exception& error) {
        logger_.error(fmt::format("❌ Failed to delete model: {}", failureText(error)));
        updateModelError(model.name, error.what());
        co_return;
    }
    logger_.info(fmt::format("✅ Deleted model: {}", model.name));
    std::optional<StatusCheck> status;
    try {
        status = co_await checkModelStatus(model);
    } catch (const std::exception&) {
        co_return;
    }
    updateModelStatus(model.modelType, model.name, status);
}

void ModelDownloadViewModel::updateModelDownloadState(bool isDownloading, const std::string& id)
{
    auto* entry = findEntry(id);
    if (!entry)
        return;
    if (isDownloading && !entry->status.isDownloading())
        entry->status = ModelDownloadStatus::downloading(0);
    else if (!isDownloading && entry->status.isDownloading())
        entry->status = ModelDownloadStatus::downloadable();
    announce();
}

void ModelDownloadViewModel::updateModelError(const std::string& name, const std::string& message)
{
    for (auto& [group, entries] : modelGroups_) {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.name == name; });
        if (found != entries.end())
            found->status = ModelDownloadStatus::error(message);
    }
    announce();
}

} // namespace nuvlo
