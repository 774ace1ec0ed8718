#include "Settings/Models/CustomModelsSettingsPane.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Platform/ContentTypes.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/ModelManagement/CustomModelsAPI.h"
#include "Settings/Models/CustomModelsIntentReader.h"
#include "Settings/Models/CustomModelsPayloadBuilder.h"
#include "Settings/Models/CustomModelsViewModel.h"
#include "Settings/Models/ReactCustomModelsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/PageChangeDebounce.h"
#include "Support/Windows/FilePanelPresentation.h"

namespace nuvlo {

namespace {

using namespace std::chrono_literals;

constexpr runtime::Duration customModelsProgressQuiet = 16ms;

std::string customModelsPaneFailure(const std::exception_ptr& failure) { return runtime::describeFailure(failure, "Unknown error"); }

// A failure's text for the page, `fallback` when it has none or only an empty one: a notice is
// never blank.
std::string customModelsNotice(const std::optional<std::string>& text, std::string fallback)
{
    return text && !text->empty() ? *text : std::move(fallback);
}

bool isAPIError(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

CustomModelsSettingsPane::CustomModelsSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , customModelsViewModel(CustomModelsViewModel::make(client_))
{
}

void CustomModelsSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    customModelsWebView = SettingsPaneBridge::make<ReactCustomModelsWebView>(webView);
    const auto& bridge = customModelsWebView;
    using Self = CustomModelsSettingsPane;
    using Body = SettingsPaneBridge::Body;
    bridge->onReady = weakly([](Self& self) { self.startTask("custom models load", self.loadCustomModelsAndSendInit()); });
    bridge->onRequestCreateModel = weakly([](Self& self, const std::string& requestId, const Body& payload) {
        self.handleCustomModelsCreate(requestId, payload);
    });
    bridge->onRequestUpdateModel =
        weakly([](Self& self, const std::string& requestId, const std::string& modelId, const Body& payload) {
            self.handleCustomModelsUpdate(requestId, modelId, payload);
        });
    bridge->onRequestDeleteModel =
        weakly([](Self& self, const std::string& requestId, const std::string& modelId, bool deleteFiles, bool clearHFCache) {
            self.startTask("custom models delete", self.deleteCustomModelAndAnswer(requestId, modelId, deleteFiles, clearHFCache));
        });
    bridge->onRequestDownloadModel =
        weakly([](Self& self, const std::string& requestId, const std::string& modelId, const std::string& filename) {
            self.startTask("custom models download", self.downloadCustomModelAndAnswer(requestId, modelId, filename));
        });
    bridge->onRequestTestConnection = weakly([](Self& self, const std::string& requestId, const Body& payload) {
        self.handleCustomModelsTestConnection(requestId, payload);
    });
    bridge->onRequestProbeHFRepo = weakly([](Self& self, const std::string& requestId, const std::string& url) {
        self.startTask("custom models probe", self.probeCustomModelsRepositoryAndAnswer(requestId, url));
    });
    bridge->onRequestFetchGGUFMetadata =
        weakly([](Self& self, const std::string& requestId, const std::string& repoId, const std::string& filename) {
            self.startTask("custom models metadata", self.fetchCustomModelsMetadataAndAnswer(requestId, repoId, filename));
        });
    bridge->onRequestFetchLocalGGUFMetadata = weakly([](Self& self, const std::string& requestId, const std::string& filePath) {
        self.startTask("custom models local metadata", self.fetchCustomModelsLocalMetadataAndAnswer(requestId, filePath));
    });
    bridge->onRequestPickLocalFile = weakly([](Self& self, const std::string& requestId) { self.handleCustomModelsPickLocalFile(requestId); });
    subscribeToCustomModelsDownloadProgress();
}

void CustomModelsSettingsPane::detach()
{
    customModelsDownloadCancellable.cancel();
    detachBridge(customModelsWebView);
    customModelsDownloadProgressSnapshot.clear();
}

boost::asio::awaitable<void> CustomModelsSettingsPane::loadCustomModelsAndSendInit()
{
    const auto generation = ++customModelsLoadGeneration;
    const auto viewModel = customModelsViewModel;
    co_await viewModel->loadModels();
    // A newer load answers the page.
    if (generation != customModelsLoadGeneration || !customModelsWebView)
        co_return;
    if (const auto& error = viewModel->lastError())
        customModelsWebView->sendLoadError(customModelsNotice(error, "Failed to load custom models."));
    else
        customModelsWebView->sendInit(*viewModel);
}

void CustomModelsSettingsPane::sendCustomModelsSnapshot() const
{
    if (customModelsWebView)
        customModelsWebView->sendSnapshot(*customModelsViewModel);
}

void CustomModelsSettingsPane::answerCustomModelsRequest(const std::string& requestId,
                                                              const std::optional<std::string>& error) const
{
    if (!customModelsWebView)
        return;
    if (error)
        customModelsWebView->sendIntentResult(requestId, "error", *error);
    else
        customModelsWebView->sendIntentResult(requestId, "success");
}

void CustomModelsSettingsPane::handleCustomModelsCreate(const std::string& requestId, const SettingsPaneBridge::Body& payload)
{
    auto request = CustomModelsIntentReader::createRequest(payload);
    if (!request)
        return answerCustomModelsRequest(requestId, "Malformed create-model request.");
    startTask("custom models create", createCustomModelAndAnswer(requestId, std::move(*request)));
}

boost::asio::awaitable<void> CustomModelsSettingsPane::createCustomModelAndAnswer(std::string requestId,
                                                                                      CustomModelCreateRequest request)
{
    customModelsViewModel->setLastError(std::nullopt);
    std::exception_ptr failure;
    {
        const auto underWay = customModelsViewModel->beginChange();
        try {
            co_await createCustomModel(client_, std::move(request));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    const auto* line = failure && isAPIError(failure) ? "Failed to create custom model (APIError): " : "Failed to create custom model: ";
    co_await finishCustomModelsChange(std::move(requestId), failure, line, "Failed to create the model.");
}

void CustomModelsSettingsPane::handleCustomModelsUpdate(const std::string& requestId, const std::string& modelId,
                                                             const SettingsPaneBridge::Body& payload)
{
    auto request = CustomModelsIntentReader::updateRequest(modelId, payload);
    if (!request)
        return answerCustomModelsRequest(requestId, "Malformed update-model request.");
    startTask("custom models update", updateCustomModelAndAnswer(requestId, modelId, std::move(*request)));
}

boost::asio::awaitable<void> CustomModelsSettingsPane::updateCustomModelAndAnswer(std::string requestId, std::string modelId,
                                                                                      CustomModelUpdateRequest request)
{
    customModelsViewModel->setLastError(std::nullopt);
    std::exception_ptr failure;
    {
        const auto underWay = customModelsViewModel->beginChange();
        try {
            co_await updateCustomModel(client_, std::move(modelId), std::move(request));
        } catch (...) {
            failure = std::current_exception();
        }
    }
    co_await finishCustomModelsChange(std::move(requestId), failure, "Failed to update custom model: ", "Failed to update the model.");
}

boost::asio::awaitable<void> CustomModelsSettingsPane::finishCustomModelsChange(std::string requestId, std::exception_ptr failure,
                                                                                    std::string failureLine, std::string fallback)
{
    const auto viewModel = customModelsViewModel;
    if (failure) {
        viewModel->setLastError(customModelsPaneFailure(failure));
        CustomModelsViewModel::logFailure(failureLine, failure);
    } else {
        co_await viewModel->loadModels();
    }
    const auto error = viewModel->lastError();
    co_await viewModel->loadModels();
    sendCustomModelsSnapshot();
    if (failure || error)
        answerCustomModelsRequest(requestId, customModelsNotice(error, std::move(fallback)));
    else
        answerCustomModelsRequest(requestId, std::nullopt);
}

boost::asio::awaitable<void> CustomModelsSettingsPane::deleteCustomModelAndAnswer(std::string requestId, std::string modelId,
                                                                                      bool deleteFiles, bool clearHFCache)
{
    const auto viewModel = customModelsViewModel;
    viewModel->setLastError(std::nullopt);
    co_await viewModel->deleteModel(modelId, deleteFiles, clearHFCache);
    const auto error = viewModel->lastError();
    co_await viewModel->loadModels();
    sendCustomModelsSnapshot();
    const auto& models = viewModel->customModels();
    const bool listed = std::any_of(models.begin(), models.end(), [&](const auto& model) { return model.modelId == modelId; });
    if (error || listed)
        answerCustomModelsRequest(requestId, customModelsNotice(error, "Failed to delete the model."));
    else
        answerCustomModelsRequest(requestId, std::nullopt);
}

boost::asio::awaitable<void> CustomModelsSettingsPane::downloadCustomModelAndAnswer(std::string requestId, std::string modelId,
                                                                                        std::string filename)
{
    const auto viewModel = customModelsViewModel;
    viewModel->setLastError(std::nullopt);
    const bool downloaded = co_await viewModel->downloadModel(std::move(modelId), std::move(filename));
    const auto error = viewModel->lastError();
    co_await viewModel->loadModels();
    sendCustomModelsSnapshot();
    if (downloaded)
        answerCustomModelsRequest(requestId, std::nullopt);
    else
        answerCustomModelsRequest(requestId, customModelsNotice(error, customModelsNotice(viewModel->lastError(), "Download failed.")));
}

void CustomModelsSettingsPane::handleCustomModelsTestConnection(const std::string& requestId,
                                                                     const SettingsPaneBridge::Body& payload)
{
    auto request = CustomModelsIntentReader::connectionTestRequest(payload);
    if (!request) {
        if (customModelsWebView)
            customModelsWebView->sendConnectionTestResult(requestId, false, "Malformed connection-test request.");
        return;
    }
    startTask("custom models connection test", testCustomModelConnectionAndAnswer(requestId, std::move(*request)));
}

boost::asio::awaitable<void> CustomModelsSettingsPane::testCustomModelConnectionAndAnswer(std::string requestId,
                                                                                              ConnectionTestRequest request)
{
    std::optional<ConnectionTestResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await testCustomModelConnection(client_, std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!customModelsWebView)
        co_return;
    if (answer)
        customModelsWebView->sendConnectionTestResult(requestId, answer->success, answer->message);
    else
        customModelsWebView->sendConnectionTestResult(requestId, false, customModelsPaneFailure(failure));
}

boost::asio::awaitable<void> CustomModelsSettingsPane::probeCustomModelsRepositoryAndAnswer(std::string requestId, std::string url)
{
    const auto viewModel = customModelsViewModel;
    HFProbeResponse answer;
    try {
        answer = co_await viewModel->probeHFRepo(std::move(url));
    } catch (...) {
        answer.error = customModelsPaneFailure(std::current_exception());
    }
    if (customModelsWebView)
        customModelsWebView->sendHFProbeResult(requestId, answer);
}

boost::asio::awaitable<void> CustomModelsSettingsPane::fetchCustomModelsMetadataAndAnswer(std::string requestId, std::string repoId,
                                                                                              std::string filename)
{
    const auto viewModel = customModelsViewModel;
    const auto answer = co_await viewModel->fetchGGUFMetadata(std::move(repoId), std::move(filename));
    if (customModelsWebView)
        customModelsWebView->sendGGUFMetadataResult(requestId, answer);
}

boost::asio::awaitable<void> CustomModelsSettingsPane::fetchCustomModelsLocalMetadataAndAnswer(std::string requestId,
                                                                                                   std::string filePath)
{
    const auto viewModel = customModelsViewModel;
    const auto answer = co_await viewModel->fetchLocalGGUFMetadata(std::move(filePath));
    if (customModelsWebView)
        customModelsWebView->sendGGUFMetadataResult(requestId, answer);
}

void CustomModelsSettingsPane::handleCustomModelsPickLocalFile(const std::string& requestId)
{
    if (!window()) {
        if (customModelsWebView)
            customModelsWebView->sendLocalFilePickError(requestId, "Settings window is not available.");
        return;
    }
    auto panel = platform::environment().filePanels->makeOpenPanel();
    FilePanelPresentation::applyNuvloThemedAppearance(*panel);
    panel->setTitle("Select Model File");
    panel->setAllowsMultipleSelection(false);
    panel->setCanChooseDirectories(false);
    panel->setCanChooseFiles(true);
    panel->setAllowedContentTypes({platform::ContentTypes::forFilenameExtension("gguf").value_or("public.data")});
    std::weak_ptr<platform::OpenPanel> weakPanel = panel;
    panel->beginSheetModal(*window(), weakly([weakPanel, requestId](CustomModelsSettingsPane& self, platform::ModalResponse response) {
        const auto shown = weakPanel.lock();
        if (!shown || response != platform::modalResponseOK || shown->urls().empty())
            return;
        if (const auto path = FileURL::path(shown->urls().front()))
            self.answerPickedCustomModelFile(requestId, *path);
    }));
}

void CustomModelsSettingsPane::answerPickedCustomModelFile(const std::string& requestId, const std::string& path)
{
    if (!customModelsWebView)
        return;
    auto& files = client_.fileSystem();
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (!files.fileExists(path))
        customModelsWebView->sendLocalFilePickError(requestId, "Selected file does not exist.");
    else if (!files.isReadableFile(path))
        customModelsWebView->sendLocalFilePickError(requestId, "Selected file is not readable. Check file permissions.");
    else if (extension != ".gguf")
        customModelsWebView->sendLocalFilePickError(requestId, "Selected file is not a GGUF file.");
    else
        customModelsWebView->sendLocalFilePicked(requestId, path);
}

void CustomModelsSettingsPane::subscribeToCustomModelsDownloadProgress()
{
    auto debounce = std::make_shared<PageChangeDebounce>(customModelsProgressQuiet, [weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->emitCustomModelsDownloadProgress();
    });
    customModelsDownloadCancellable = customModelsViewModel->subscribe([debounce] { debounce->signal(); });
}

void CustomModelsSettingsPane::emitCustomModelsDownloadProgress()
{
    auto [snapshot, changes] = CustomModelsPayloadBuilder::changedDownloadProgress(
        customModelsDownloadProgressSnapshot, customModelsViewModel->downloadProgressMap(), customModelsViewModel->downloadStatus());
    customModelsDownloadProgressSnapshot = std::move(snapshot);
    if (!customModelsWebView)
        return;
    for (const auto& [modelId, entry] : changes)
        customModelsWebView->sendDownloadProgress(modelId, entry.progress, entry.status);
}

} // namespace nuvlo
