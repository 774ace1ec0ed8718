// The manual controls (a test capture, processing and deleting the backlog), following a
// processing run, and the models that can process captures.
#include <fmt/format.h>

#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/ModelCatalogue.h"
#include "Services/ActivityCapture/ActivityCaptureManagementAPI.h"
#include "Settings/ActivityCapture/ActivityCaptureSettingsViewModel.h"
#include "Settings/ReasoningMemory/MemoryModelOptions.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DebugPrint.h"

namespace nuvlo {

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::adoptActiveProcessingRunIfNeeded()
{
    if (processingProgressPollTask_)
        co_return;
    std::optional<ActivityProcessingProgressResponse> progress;
    try {
        progress = co_await getActivityCaptureProcessingProgress(client_);
    } catch (const std::exception&) {
        co_return;
    }
    if (!progress->active)
        co_return;
    processingProgress = progress;
    startProcessingProgressPoll();
}

void ActivityCaptureSettingsViewModel::startProcessingProgressPoll()
{
    if (processingProgressPollTask_)
        tasks_.cancel(*processingProgressPollTask_);
    processingProgressPollTask_ = tasks_.spawn("processing progress poll", pollProcessingProgress(weak_from_this()));
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::pollProcessingProgress(std::weak_ptr<ActivityCaptureSettingsViewModel> weak)
{
    // Held until the loop ends, so its ending step always runs.
    const auto self = weak.lock();
    if (!self)
        co_return;
    co_await self->runProgressPoll();
    self->isCancelingProcessing = false;
    self->processingProgress.reset();
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::runProgressPoll()
{
    try {
        while (!co_await runtime::thisTaskCancelled() && isViewVisible_) {
            std::optional<ActivityProcessingProgressResponse> progress;
            try {
                progress = co_await getActivityCaptureProcessingProgress(client_);
            } catch (const std::exception& error) {
                if (!runtime::isCancellation(std::current_exception()) && isViewVisible_)
                    showOperationMessage(std::string("Error: Failed to refresh processing progress - ") + error.what());
                co_return;
            }
            processingProgress = progress;
            co_await refreshStatus();
            if (!progress->active)
                co_return;
            co_await runtime::sleepFor(progressPollInterval);
        }
    } catch (const std::exception&) {
        // A cancellation between the steps: the ending step still runs.
    }
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::triggerTestCapture()
{
    operationInProgress = true;
    auto result = CaptureResult::failure("No window capture");
    if (services_.captureActiveWindow) {
        // The user asked for this capture: the exclusion list does not apply.
        auto capture = services_.captureActiveWindow({});
        result = co_await std::move(capture);
    }
    if (result.success && result.imagePath) {
        try {
            co_await processTestCapture(client_, *result.imagePath, result.appName, result.windowTitle);
        } catch (const std::exception& error) {
            showOperationMessage(std::string("Error: Test capture failed - ") + error.what());
            operationInProgress = false;
            co_return;
        }
        showOperationMessage("Test capture completed successfully: " + result.appName + " - " + result.windowTitle);
    } else {
        showOperationMessage("Error: " + result.error.value_or("Unknown capture error"));
    }
    co_await loadCaptureStats();
    co_await refreshStatus();
    operationInProgress = false;
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::processBacklogNow()
{
    operationInProgress = true;
    showOperationMessage("Processing backlog...");
    std::optional<ActivityProcessingProgressResponse> progress;
    try {
        progress = co_await startActivityCaptureProcessing(client_);
    } catch (const std::exception& error) {
        showOperationMessage(std::string("Error: Failed to process backlog - ") + error.what());
        operationInProgress = false;
        co_return;
    }
    processingProgress = progress;
    startProcessingProgressPoll();
    operationInProgress = false;
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::cancelProcessingBacklog()
{
    isCancelingProcessing = true;
    try {
        co_await cancelActivityCaptureProcessing(client_);
    } catch (const std::exception& error) {
        isCancelingProcessing = false;
        showOperationMessage(std::string("Error: Failed to cancel processing - ") + error.what());
    }
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::clearBacklog()
{
    operationInProgress = true;
    showOperationMessage("Clearing backlog...");
    std::optional<ClearBacklogResponse> cleared;
    try {
        cleared = co_await clearActivityCaptureBacklog(client_);
    } catch (const std::exception& error) {
        showOperationMessage(std::string("Error: Failed to clear backlog - ") + error.what());
        operationInProgress = false;
        co_return;
    }
    if (!cleared->success)
        showOperationMessage("Error: " + cleared->message);
    else if (const auto& data = cleared->data; data && data->deletedCount >= 1)
        showOperationMessage(fmt::format("Backlog deleted: {} pending, {} OCR complete, {} failed ({} total)", data->pendingDeleted,
                                         data->ocrCompleteDeleted, data->failedDeleted, data->deletedCount));
    else
        showOperationMessage(cleared->message);
    co_await refreshStatus();
    operationInProgress = false;
}

boost::asio::awaitable<void> ActivityCaptureSettingsViewModel::loadAvailableModels()
{
    isLoadingModels = true;
    std::vector<ReasoningModelInfo> models;
    try {
        models = ModelCatalogue::installedReasoningModels(co_await client_.get("/models/installed"));
        const auto cloud = co_await client_.get("/settings/api_models/reasoning");
        auto apiModels = ModelCatalogue::apiReasoningModels(cloud);
        if (ModelCatalogue::apiModelsEnabled(cloud))
            models.insert(models.end(), std::make_move_iterator(apiModels.begin()), std::make_move_iterator(apiModels.end()));
    } catch (const std::exception& error) {
        debugPrint("Failed to load available models: " + LogRedactor::text(error.what()));
        isLoadingModels = false;
        co_return;
    }
    availableModels = modelChoicesLocalFirst(std::move(models));
    if (selectedProcessingModel.empty() && !availableModels.empty()) {
        const auto local = std::ranges::find_if(availableModels, [](const auto& model) { return model.isLocal; });
        selectedProcessingModel = (local != availableModels.end() ? *local : availableModels.front()).id;
    }
    isLoadingModels = false;
}

} // namespace nuvlo
