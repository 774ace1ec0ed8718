#include "App/AssistantSession/AssistantSessionViewModel.h"

#include <algorithm>

#include "Platform/KeyEvents.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/ModelCatalogue.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/AudioProcessing/AudioCaptureService/ValidationSyntheticAudioCaptureSource.h"
#include "Support/AttributedText/RTFWriter.h"
#include "Support/MarkdownUtils.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

constexpr std::uint16_t pasteKeyCode = 9; // V

} // namespace

std::shared_ptr<AssistantSessionViewModel> AssistantSessionViewModel::make(APIClient* client)
{
    std::shared_ptr<AssistantSessionViewModel> model(new AssistantSessionViewModel(client));
    Weak weak = model;
    model->tasks_.spawn("initialize assistant session", [](Weak weak) -> boost::asio::awaitable<void> {
        if (auto self = weak.lock())
            self->initialize();
        co_return;
    }(weak));
    return model;
}

AssistantSessionViewModel::AssistantSessionViewModel(APIClient* client)
    : client_(client)
    , audioCaptureService_(AudioCaptureService::make(
          nullptr, audio::ValidationSyntheticAudioCaptureSource::configuredForCurrentRuntime(
                       *platform::environment().fileSystem)))
{
}

AssistantSessionViewModel::~AssistantSessionViewModel()
{
    cancellables_.clear();
    tasks_.close();
}

APIClient& AssistantSessionViewModel::api() const { return client_ ? *client_ : APIClient::shared(); }

void AssistantSessionViewModel::initialize()
{
    Weak weak = weak_from_this();
    cancellables_.push_back(audioCaptureService_->audioLevel.subscribe([weak](const float& level) {
        if (auto self = weak.lock())
            self->publish(self->audioLevel, level);
    }));
    cancellables_.push_back(audioCaptureService_->isRecording.subscribe([weak](const bool& recording) {
        if (auto self = weak.lock())
            self->followRecordingFlag(recording);
    }));
}

void AssistantSessionViewModel::followRecordingFlag(bool recording)
{
    const bool previous = isRecording.get();
    publish(isRecording, recording);
    tasks_.cancel(std::exchange(timerTask_, 0));
    if (recording) {
        recordingStartDate_ = runtime::Runtime::current().clock().now();
        publish(elapsedSeconds, 0);
        timerTask_ = tasks_.spawn("assistant session elapsed seconds", [](Weak weak) -> boost::asio::awaitable<void> {
            while (co_await runtime::sleepFor(std::chrono::seconds(1))) {
                auto self = weak.lock();
                if (!self)
                    co_return;
                if (self->recordingStartDate_) {
                    const auto elapsed = runtime::Runtime::current().clock().now() - *self->recordingStartDate_;
                    self->publish(self->elapsedSeconds, std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
                }
            }
        }(weak_from_this()));
    }
    platform::environment().notifications->post(
        "RecordingStateChanged", {{"isRecording", recording}, {"previousState", previous}, {"source", flowContext}});
}

boost::asio::awaitable<void> AssistantSessionViewModel::loadModelsIfNeeded()
{
    if (availableModels.get().empty() && !isLoadingModels.get())
        co_await loadModels();
}

boost::asio::awaitable<void> AssistantSessionViewModel::loadModels()
{
    publish(isLoadingModels, true);
    auto models = co_await ModelCatalogue::loadAvailableModels(api());
    std::vector<ModelServiceInfo> local;
    std::vector<ModelServiceInfo> remote;
    for (const auto& model : models)
        (model.isApiModel ? remote : local).push_back(model);
    publish(availableModels, models);
    publish(localModels, std::move(local));
    publish(apiModels, std::move(remote));
    std::optional<ModelServiceSettings> settings;
    try {
        settings = co_await ModelCatalogue::loadModelSettings(api());
    } catch (const std::exception&) {
        settings.reset();
    }
    if (settings) {
        publish(useApiModels, settings->useApiModels);
        publish(selectedModelId, ModelServiceInfo::getRecommendedModelId(*settings, availableModels.get()));
    } else {
        publish(selectedModelId, std::nullopt);
    }
    publish(isLoadingModels, false);
}

void AssistantSessionViewModel::sendSize(Size size) { idealSizeUpdateRequest.send(size.first, size.second); }

void AssistantSessionViewModel::setResultChromeCollapsed(bool collapsed)
{
    publish(isResultChromeCollapsed, collapsed);
    sendSize(collapsed ? collapsedSize : Size{expandedResultWidgetWidth, expandedResultWidgetHeight});
}

void AssistantSessionViewModel::updateIdealSizes(bool shouldPersist)
{
    if (!shouldPersist) {
        publish(isResultChromeCollapsed, false);
        publish(currentIdealTextHeight, 100.0);
        currentIdealWidgetWidth = 450;
        currentIdealWidgetHeight = 220;
        sendSize({450, 220});
        return;
    }
    const auto characters = characterCount(assistantOutput.get());
    const std::size_t lines = characters < 180 ? 3 : characters < 2100 ? characters / 60 : 35;
    const double textHeight = std::clamp(double(lines) * 20 + 80, 120.0, 700.0);
    publish(currentIdealTextHeight, textHeight);
    currentIdealWidgetWidth = 520;
    currentIdealWidgetHeight = std::clamp(textHeight + 150, 250.0, 900.0);
    expandedResultWidgetWidth = currentIdealWidgetWidth;
    expandedResultWidgetHeight = currentIdealWidgetHeight;
    if (isResultChromeCollapsed.get())
        sendSize(collapsedSize);
    else
        scheduleThrottledSizeUpdate();
}

void AssistantSessionViewModel::scheduleThrottledSizeUpdate()
{
    const auto now = runtime::Runtime::current().clock().now();
    pendingSizeUpdate_ = true;
    if (!lastSizeUpdateTime_ || now - *lastSizeUpdateTime_ >= sizeUpdateThrottleInterval) {
        performSizeUpdate();
        return;
    }
    if (sizeUpdateTask_ != 0)
        return;
    const auto wait = sizeUpdateThrottleInterval - (now - *lastSizeUpdateTime_);
    sizeUpdateTask_ = tasks_.spawn("throttled size update", [](Weak weak, runtime::Duration wait) -> boost::asio::awaitable<void> {
        co_await runtime::sleepFor(wait);
        if (auto self = weak.lock()) {
            if (self->pendingSizeUpdate_)
                self->performSizeUpdate();
            self->sizeUpdateTask_ = 0;
        }
    }(weak_from_this(), wait));
}

void AssistantSessionViewModel::performSizeUpdate()
{
    sendSize(isResultChromeCollapsed.get() ? collapsedSize : Size{currentIdealWidgetWidth, currentIdealWidgetHeight});
    lastSizeUpdateTime_ = runtime::Runtime::current().clock().now();
    pendingSizeUpdate_ = false;
}

void AssistantSessionViewModel::postKeystroke(bool withShift)
{
    const auto modifiers = withShift ? platform::KeyModifiers::command | platform::KeyModifiers::shift
                                     : platform::KeyModifiers::command;
    auto& keys = *platform::environment().keyEvents;
    for (const auto type : {platform::KeyEventType::keyDown, platform::KeyEventType::keyUp}) {
        platform::KeyEvent event;
        event.type = type;
        event.keyCode = pasteKeyCode;
        event.modifiers = modifiers;
        // An event the system will not take is skipped without a report.
        keys.postKeyEvent(event, platform::EventTap::annotatedSession);
    }
}

void AssistantSessionViewModel::putStyledText(const std::string& markdown, bool withRTF)
{
    auto& pasteboard = *platform::environment().pasteboard;
    pasteboard.clearContents();
    const auto styled = MarkdownUtils::markdownToAttributedString(markdown);
    pasteboard.setData(platform::PasteboardType::plainText, styled.utf8());
    if (withRTF)
        pasteboard.setData(platform::PasteboardType::rtf, rtfData(styled));
}

void AssistantSessionViewModel::pasteRichAssistantSession(const std::string& text)
{
    putStyledText(text, true);
    postKeystroke(true);
}

void AssistantSessionViewModel::pasteAssistantSession(const std::string& text)
{
    auto& pasteboard = *platform::environment().pasteboard;
    pasteboard.clearContents();
    pasteboard.setData(platform::PasteboardType::plainText, text);
    postKeystroke(false);
}

boost::asio::awaitable<void> AssistantSessionViewModel::runCancellable(runtime::TaskId& slot, const char* name,
                                                                       boost::asio::awaitable<void> task)
{
    auto [ended, signal] = runtime::AsyncStream<bool>::make();
    slot = tasks_.spawn(name, [](boost::asio::awaitable<void> task,
                                            std::shared_ptr<runtime::AsyncStream<bool>::Continuation> signal)
                                             -> boost::asio::awaitable<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            signal->finish();
            throw;
        }
        signal->finish();
    }(std::move(task), signal));
    if (slot == 0)
        co_return;
    co_await ended.next();
}

bool AssistantSessionViewModel::cancelledNow() const { return isCanceled; }

} // namespace nuvlo
