#include "App/AssistantSession/AssistantSessionHotkeyFlow.h"

#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "Models/SettingsResponse.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/Coding.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Workspace.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Capture/ScreenRegionCaptureService.h"
#include "Services/Capture/WindowCaptureService.h"
#include "Services/TextSelection/TextSelectionService.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

// The document of a GET, or none when the request or the parsing fails.
template <class Document>
boost::asio::awaitable<std::optional<Document>> fetchDocument(APIClient& client, std::string path,
                                                              json::KeyDecodingStrategy keys)
{
    std::optional<Document> document;
    try {
        const auto body = co_await client.get(std::move(path), false);
        document = json::decodeJSON<Document>(body, keys);
    } catch (const std::exception&) {
        document.reset();
    }
    co_return document;
}

std::optional<platform::RunningApplication> frontmostOtherApplication()
{
    auto frontmost = platform::environment().workspace->frontmostApplication();
    if (frontmost && frontmost->processIdentifier == platform::environment().processInfo->processIdentifier())
        return std::nullopt;
    return frontmost;
}

boost::asio::awaitable<bool> fetchUseRegionSelectionSetting(APIClient& apiClient)
{
    const auto document = co_await fetchDocument<ReasoningSettingsResponse>(apiClient, "/settings/models",
                                                                             json::KeyDecodingStrategy::convertFromSnakeCase);
    co_return document && document->settings.useRegionSelection;
}

boost::asio::awaitable<void> applyDefaultInputModalityPreference(APIClient& apiClient)
{
    if (!AssistantSessionWindowController::sharedController())
        co_return;
    const auto document = co_await fetchDocument<AssistantSessionSettingsResponse>(
        apiClient, "/settings/assistant-session", json::KeyDecodingStrategy::useDefaultKeys);
    const auto controller = AssistantSessionWindowController::sharedController();
    if (!document || !controller)
        co_return;
    const auto& model = controller->viewModel;
    model->publish(model->inputMode, lowercased(document->settings.defaultInputModality) == "type"
                                         ? AssistantSessionInputMode::type
                                         : AssistantSessionInputMode::speak);
    const auto [width, height] = model->idealWindowSizeForCurrentModality();
    model->currentIdealWidgetWidth = width;
    model->currentIdealWidgetHeight = height;
    model->idealSizeUpdateRequest.send(width, height);
}

// A new session: the selection, a capture of the active window or a chosen region, the default
// input modality, then the session's flow.
boost::asio::awaitable<void> startNewAssistantSession(APIClient& apiClient)
{
    const auto pasteSource = frontmostOtherApplication();
    // The selection first, while the frontmost application still shows it.
    const auto selection = co_await TextSelectionService{}.detectTextSelection();
    const bool useRegion = co_await fetchUseRegionSelectionSetting(apiClient);
    WindowCaptureService::CaptureResult capture;
    if (useRegion) {
        capture = co_await ScreenRegionCaptureService::shared().captureSelectedRegion();
        if (!capture.success || !capture.imagePath)
            co_return;
        AssistantSessionWindowController::show(&apiClient);
    } else {
        AssistantSessionWindowController::show(&apiClient);
        capture = co_await WindowCaptureService::shared().captureActiveWindow({});
        if (!capture.success || !capture.imagePath)
            co_return;
    }
    co_await applyDefaultInputModalityPreference(apiClient);
    if (const auto controller = AssistantSessionWindowController::sharedController()) {
        const auto model = controller->viewModel;
        model->publish(model->detectedApplicationName, capture.appName);
        model->pasteSourceApplication = pasteSource;
        co_await model->startAssistantSessionFlow(*capture.imagePath, selection);
    }
    // The screenshot lives only until the session has it.
    auto& files = *platform::environment().fileSystem;
    if (files.fileExists(*capture.imagePath))
        files.removeItem(*capture.imagePath);
}

} // namespace

boost::asio::awaitable<void> AssistantSessionHotkeyFlow::handlePress(APIClient& apiClient)
{
    const auto controller = AssistantSessionWindowController::sharedController();
    if (!controller) {
        co_await startNewAssistantSession(apiClient);
        co_return;
    }
    const auto model = controller->viewModel;
    if (model->isRecording.get()) {
        model->stopRecording();
        co_return;
    }
    if (model->assistantSessionStatus.get() == AssistantSessionStatus::completed && !model->isRefinementMode.get()) {
        const auto models =
            co_await fetchDocument<ReasoningSettingsResponse>(apiClient, "/settings/models", json::KeyDecodingStrategy::convertFromSnakeCase);
        if (models && models->settings.closeAssistantSessionOnInsert) {
            co_await startNewAssistantSession(apiClient);
            co_return;
        }
        model->enterRefinementMode();
        co_await model->startRefinementRecording();
        co_return;
    }
    if (model->isRefinementMode.get()) {
        co_await model->startRefinementRecording();
        co_return;
    }
    co_await startNewAssistantSession(apiClient);
}

} // namespace nuvlo
