#include "Settings/Models/CustomModelsViewModel.h"

#include <algorithm>

#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AudioProcessing/LocalizedStandardOrder.h"
#include "Services/ModelManagement/CustomModelsAPI.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

using namespace std::chrono_literals;

constexpr runtime::Duration customModelPollInterval = 500ms;

std::string customModelsFailureText(const std::exception_ptr& failure)
{
    return runtime::describeFailure(failure, "Unknown error");
}

void sortCustomModels(std::vector<CustomModelConfig>& models)
{
    const audio::LocalizedStandardOrder order(false);
    std::stable_sort(models.begin(), models.end(), [&](const CustomModelConfig& a, const CustomModelConfig& b) {
        const bool aLocal = a.handler == "llama_cpp";
        const bool bLocal = b.handler == "llama_cpp";
        if (aLocal != bLocal)
            return bLocal;
        return order.less(a.displayName, b.displayName);
    });
}

bool isFinalDownloadStatus(const std::string& status)
{
    return status == "completed" || status == "error" || status == "not_found";
}

} // namespace

std::shared_ptr<CustomModelsViewModel> CustomModelsViewModel::make(APIClient& client)
{
    return std::shared_ptr<CustomModelsViewModel>(new CustomModelsViewModel(client));
}

CustomModelsViewModel::CustomModelsViewModel(APIClient& client)
    : client_(client)
{
}

void CustomModelsViewModel::logFailure(std::string_view line, const std::exception_ptr& failure)
{
    DevLogger::shared().error(std::string(line) + LogRedactor::text(customModelsFailureText(failure)), "CustomModels");
}

void CustomModelsViewModel::setLastError(std::optional<std::string> error)
{
    lastError_ = std::move(error);
    announce();
}

boost::asio::awaitable<void> CustomModelsViewModel::loadModels()
{
    isLoading_ = true;
    lastError_.reset();
    announce();
    std::exception_ptr failure;
    try {
        std::function<boost::asio::awaitable<CustomModelsListResponse>()> read = [this] { return listCustomModels(client_); };
        auto loading = order_.load(std::move(read));
        const auto answer = co_await std::move(loading);
        auto models = answer.configs();
        sortCustomModels(models);
        customModels_ = std::move(models);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        lastError_ = customModelsFailureText(failure);
        logFailure("Failed to load custom models: ", failure);
    }
    isLoading_ = false;
    announce();
}

boost::asio::awaitable<void> CustomModelsViewModel::deleteModel(std::string modelId, bool deleteFiles, bool clearHFCache)
{
    std::exception_ptr failure;
    {
        const auto underWay = order_.beginChange();
        try {
            co_await deleteCustomModel(client_, modelId, deleteFiles, clearHFCache);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure) {
        co_await loadModels();
        co_return;
    }
    setLastError(customModelsFailureText(failure));
    logFailure("Failed to delete custom model: ", failure);
}

boost::asio::awaitable<HFProbeResponse> CustomModelsViewModel::probeHFRepo(std::string url)
{
    co_return co_await probeHFRepository(client_, std::move(url));
}

boost::asio::awaitable<std::optional<GGUFMetadataResponse>> CustomModelsViewModel::fetchGGUFMetadata(std::string repoId,
                                                                                                    std::string filename)
{
    try {
        co_return co_await fetchRepositoryGGUFMetadata(client_, std::move(repoId), std::move(filename));
    } catch (...) {
        logFailure("Failed to fetch GGUF metadata: ", std::current_exception());
    }
    co_return std::nullopt;
}

boost::asio::awaitable<std::optional<GGUFMetadataResponse>> CustomModelsViewModel::fetchLocalGGUFMetadata(std::string filePath)
{
    try {
        co_return co_await fetchLocalFileGGUFMetadata(client_, std::move(filePath));
    } catch (...) {
        logFailure("Failed to fetch local GGUF metadata: ", std::current_exception());
    }
    co_return std::nullopt;
}

boost::asio::awaitable<bool> CustomModelsViewModel::downloadModel(std::string modelId, std::string filename)
{
    currentDownloadModelId_ = modelId;
    announce();
    const auto polling = tasks_.spawn("custom model progress poll", pollDownloadProgress(weak_from_this(), modelId));
    std::optional<DownloadModelResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await downloadCustomModelFile(client_, modelId, std::move(filename));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The backend may still be fetching: its progress keeps coming until a final status.
        endDownload(modelId);
        setLastError(customModelsFailureText(failure));
        logFailure("Failed to download model: ", failure);
        co_return false;
    }
    {
        // The download held no load back while it ran (it may take minutes); its answer is a change
        // landing now, so a load that reads meanwhile reads again.
        const auto landed = order_.beginChange();
        tasks_.cancel(polling);
        endDownload(modelId);
    }
    if (answer->success) {
        co_await loadModels();
        co_return true;
    }
    // An empty error text says nothing: the message may.
    setLastError(answer->error && !answer->error->empty() ? *answer->error : answer->message);
    co_return false;
}

void CustomModelsViewModel::endDownload(const std::string& modelId)
{
    downloadProgressMap_.erase(modelId);
    downloadStatus_.erase(modelId);
    currentDownloadModelId_.reset();
    announce();
}

boost::asio::awaitable<void> CustomModelsViewModel::pollDownloadProgress(std::weak_ptr<CustomModelsViewModel> weak,
                                                                         std::string modelId)
{
    // A cancelled task's wait ends at once and ends the polling.
    for (bool waited = true; waited;) {
        APIClient* client = nullptr;
        if (const auto self = weak.lock())
            client = &self->client_;
        // The view model is not held across the waits: going away ends the polling.
        if (!client)
            co_return;
        std::optional<DownloadProgressResponse> answer;
        try {
            answer = co_await fetchCustomModelDownloadProgress(*client, modelId);
        } catch (...) {
            // A failed poll is tried again after the same wait.
        }
        if (const auto self = weak.lock(); self && answer) {
            self->downloadProgressMap_[modelId] = answer->progress;
            self->downloadStatus_[modelId] = answer->status;
            self->announce();
            if (isFinalDownloadStatus(answer->status))
                co_return;
        }
        waited = co_await runtime::sleepFor(customModelPollInterval);
    }
}

} // namespace nuvlo
