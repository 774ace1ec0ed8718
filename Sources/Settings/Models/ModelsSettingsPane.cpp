#include "Settings/Models/ModelsSettingsPane.h"

#include <fmt/format.h>

#include "Platform/Alert.h"
#include "Services/APIClient/APIClient.h"
#include "Services/ModelManagement/ModelManagementAPI.h"
#include "Settings/Models/ModelDownloadViewModel.h"
#include "Settings/Models/ModelsSettingsAlertFactory.h"
#include "Settings/Models/ReactModelsSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/WebView/PageChangeDebounce.h"

namespace nuvlo {

namespace {

constexpr const char* modelNoLongerAvailable = "This model is no longer available.";
constexpr runtime::Duration modelsSnapshotQuiet = std::chrono::milliseconds(200);

} // namespace

ModelsSettingsPane::ModelsSettingsPane(SettingsPaneHost& host, std::shared_ptr<ModelSettingsWriter> modelSettingsWriter)
    : SettingsPaneOf(host)
    , modelsViewModel(ModelDownloadViewModel::make(client_, std::move(modelSettingsWriter)))
{
}

void ModelsSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    modelsWebView = SettingsPaneBridge::make<ReactModelsSettingsWebView>(webView);
    const auto& bridge = modelsWebView;
    using Self = ModelsSettingsPane;
    bridge->onReady = weakly([](Self& self) { self.startTask("models load", self.loadModelsAndSendInit()); });
    bridge->onRequestDownloadModel = weakly([](Self& self, const std::string& requestId, const std::string& modelId) {
        self.handleModelsDownloadRequest(requestId, modelId);
    });
    bridge->onRequestCancelDownload = weakly([](Self& self, const std::string& requestId, const std::string& modelId) {
        self.handleModelsCancelRequest(requestId, modelId);
    });
    bridge->onRequestDeleteModel = weakly([](Self& self, const std::string& requestId, const std::string& modelId) {
        self.handleModelsDeleteRequest(requestId, modelId);
    });
    bridge->onRequestUpdateVisionFallback = weakly([](Self& self, const std::string& requestId, bool enabled) {
        self.startTask("models vision fallback", self.handleModelsVisionFallbackRequest(requestId, enabled));
    });
    bridge->onRequestUpdateReasoningFallback =
        weakly([](Self& self, const std::string& requestId, bool enabled, const std::string& modelId) {
            self.startTask("models reasoning fallback", self.handleModelsReasoningFallbackRequest(requestId, enabled, modelId));
        });
}

void ModelsSettingsPane::detach()
{
    detachBridge(modelsWebView);
    tearDownModelsSettings();
}

boost::asio::awaitable<void> ModelsSettingsPane::loadModelsAndSendInit()
{
    const auto generation = ++modelsLoadGeneration;
    const auto viewModel = modelsViewModel;
    co_await viewModel->loadModels();
    // A newer load answers the page.
    if (generation != modelsLoadGeneration)
        co_return;
    if (viewModel->loadError()) {
        if (modelsWebView)
            modelsWebView->sendLoadError("Failed to load model settings.");
        co_return;
    }
    subscribeToModelsViewModelIfNeeded();
    if (modelsWebView)
        modelsWebView->sendInit(*viewModel);
}

void ModelsSettingsPane::subscribeToModelsViewModelIfNeeded()
{
    if (modelsChangeCancellable.isActive())
        return;
    auto debounce = std::make_shared<PageChangeDebounce>(modelsSnapshotQuiet, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || !self->modelsWebView)
            return;
        self->reconcileModelsLogStreams();
        self->modelsWebView->sendSnapshot(*self->modelsViewModel);
    });
    modelsChangeCancellable = modelsViewModel->subscribe([debounce] { debounce->signal(); });
}

void ModelsSettingsPane::reconcileModelsLogStreams()
{
    const auto& active = modelsViewModel->activeDownloads();
    for (const auto& id : active) {
        if (modelsLogStreamTasks.contains(id))
            continue;
        // A model not in the catalogue yet is tried again at the next reconcile.
        auto model = currentModel(id);
        if (!model)
            continue;
        auto task = std::make_shared<runtime::TaskId>(0);
        *task = tasks_.spawn("models log stream", startModelsLogStream(weak_from_this(), std::move(*model), task));
        modelsLogStreamTasks[id] = *task;
    }
    for (auto running = modelsLogStreamTasks.begin(); running != modelsLogStreamTasks.end();) {
        if (active.contains(running->first)) {
            ++running;
            continue;
        }
        tasks_.cancel(running->second);
        running = modelsLogStreamTasks.erase(running);
    }
}

boost::asio::awaitable<void> ModelsSettingsPane::startModelsLogStream(std::weak_ptr<ModelsSettingsPane> weak,
                                                                                 ModelDownloadInfo model,
                                                                                 std::shared_ptr<runtime::TaskId> task)
{
    std::optional<runtime::AsyncStream<std::string>> stream;
    if (auto self = weak.lock())
        stream.emplace(streamModelLogs(self->client_, model.modelType, model.variantId));
    constexpr std::string_view eventPrefix = "data: ";
    try {
        while (stream) {
            auto text = co_await stream->next();
            const auto self = weak.lock();
            if (!text || !self || !self->modelsViewModel->activeDownloads().contains(model.id))
                break;
            std::string message = std::move(*text);
            if (message.starts_with(eventPrefix))
                message.erase(0, eventPrefix.size());
            if (self->modelsWebView)
                self->modelsWebView->sendDownloadLogLine(model.id, message);
        }
    } catch (const std::exception&) {
        // Cancelled by a reconcile or the teardown; the stream's own failures end it quietly.
    }
    if (const auto self = weak.lock()) {
        const auto entry = self->modelsLogStreamTasks.find(model.id);
        if (entry != self->modelsLogStreamTasks.end() && entry->second == *task)
            self->modelsLogStreamTasks.erase(entry);
    }
}

std::optional<ModelDownloadInfo> ModelsSettingsPane::currentModel(const std::string& id) const
{
    for (const auto& [group, models] : modelsViewModel->modelGroups())
        for (const auto& model : models)
            if (model.id == id)
                return model;
    return std::nullopt;
}

std::optional<ModelDownloadInfo> ModelsSettingsPane::modelForModelsIntent(const std::string& requestId,
                                                                                    const std::string& modelId)
{
    auto model = currentModel(modelId);
    if (!model && modelsWebView)
        modelsWebView->sendIntentResult(requestId, "error", modelNoLongerAvailable);
    return model;
}

void ModelsSettingsPane::handleModelsDownloadRequest(const std::string& requestId, const std::string& modelId)
{
    auto model = modelForModelsIntent(requestId, modelId);
    if (!model)
        return;
    startTask("models download", downloadModelAndAnswer(requestId, std::move(*model)));
}

boost::asio::awaitable<void> ModelsSettingsPane::downloadModelAndAnswer(std::string requestId, ModelDownloadInfo model)
{
    const auto viewModel = modelsViewModel;
    co_await viewModel->downloadModel(model);
    const auto bridge = modelsWebView;
    if (!bridge)
        co_return;
    bridge->sendSnapshot(*viewModel);
    if (viewModel->activeDownloads().contains(model.id)) {
        bridge->sendIntentResult(requestId, "success");
        co_return;
    }
    const auto now = currentModel(model.id);
    const auto* message = now ? now->status.errorMessage() : nullptr;
    bridge->sendIntentResult(requestId, "error", message ? *message : std::string("Failed to start download."));
}

void ModelsSettingsPane::handleModelsCancelRequest(const std::string& requestId, const std::string& modelId)
{
    auto model = modelForModelsIntent(requestId, modelId);
    if (!model)
        return;
    startTask("models cancel", cancelDownloadAndAnswer(requestId, std::move(*model)));
}

boost::asio::awaitable<void> ModelsSettingsPane::cancelDownloadAndAnswer(std::string requestId, ModelDownloadInfo model)
{
    const auto viewModel = modelsViewModel;
    const auto failure = co_await viewModel->cancelDownload(model);
    const auto bridge = modelsWebView;
    if (!bridge)
        co_return;
    bridge->sendSnapshot(*viewModel);
    // A cancel the backend did not take leaves its download running: the page hears why.
    if (failure)
        bridge->sendIntentResult(requestId, "error", *failure);
    else
        bridge->sendIntentResult(requestId, "success");
}

void ModelsSettingsPane::handleModelsDeleteRequest(const std::string& requestId, const std::string& modelId)
{
    auto model = modelForModelsIntent(requestId, modelId);
    if (!model)
        return;
    if (!window()) {
        if (modelsWebView)
            modelsWebView->sendIntentResult(requestId, "error", "Settings window is unavailable.");
        return;
    }
    startTask("models delete", confirmAndDeleteModel(requestId, std::move(*model)));
}

boost::asio::awaitable<void> ModelsSettingsPane::confirmAndDeleteModel(std::string requestId, ModelDownloadInfo model)
{
    const auto alert = ModelsSettingsAlertFactory::makeDeleteModelConfirmationAlert(model.name, model.size);
    const auto answer = co_await alert->beginSheetModal(window());
    if (answer != platform::firstButtonResponse) {
        if (modelsWebView)
            modelsWebView->sendIntentResult(requestId, "canceled");
        co_return;
    }
    const auto viewModel = modelsViewModel;
    co_await viewModel->deleteModel(model);
    const auto bridge = modelsWebView;
    if (!bridge)
        co_return;
    bridge->sendSnapshot(*viewModel);
    const auto now = currentModel(model.id);
    if (const auto* message = now ? now->status.errorMessage() : nullptr)
        bridge->sendIntentResult(requestId, "error", *message);
    else
        bridge->sendIntentResult(requestId, "success");
}

boost::asio::awaitable<void> ModelsSettingsPane::handleModelsVisionFallbackRequest(std::string requestId, bool enabled)
{
    const auto viewModel = modelsViewModel;
    co_await viewModel->updateLocalVisionFallback(enabled);
    const auto bridge = modelsWebView;
    if (!bridge)
        co_return;
    bridge->sendSnapshot(*viewModel);
    // The view model shows the backend's values after a failed write.
    const bool stored = viewModel->localVisionFallbackEnabled() == enabled
        && viewModel->localVisionModelId() == ModelDownloadViewModel::localVisionFallbackModel;
    if (stored)
        bridge->sendIntentResult(requestId, "success");
    else
        bridge->sendIntentResult(requestId, "error", "Failed to update the local vision fallback.");
}

boost::asio::awaitable<void> ModelsSettingsPane::handleModelsReasoningFallbackRequest(std::string requestId, bool enabled,
                                                                                                 std::string modelId)
{
    const auto viewModel = modelsViewModel;
    co_await viewModel->updateReasoningFallback(enabled, modelId);
    const auto bridge = modelsWebView;
    if (!bridge)
        co_return;
    bridge->sendSnapshot(*viewModel);
    if (viewModel->reasoningFallbackEnabled() == enabled && viewModel->reasoningFallbackModelId() == modelId)
        bridge->sendIntentResult(requestId, "success");
    else
        bridge->sendIntentResult(requestId, "error", "Failed to update the reasoning fallback.");
}

void ModelsSettingsPane::tearDownModelsSettings()
{
    modelsChangeCancellable.cancel();
    for (const auto& [modelID, task] : modelsLogStreamTasks)
        tasks_.cancel(task);
    modelsLogStreamTasks.clear();
    modelsViewModel->cleanup();
}

} // namespace nuvlo
