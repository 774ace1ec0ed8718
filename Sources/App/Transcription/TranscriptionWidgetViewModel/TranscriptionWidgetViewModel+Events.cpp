// What the dictation widget learns from outside: the event socket's transcription events and
// connection state, and its own capture service's recording flag, level and error.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "App/Transcription/TranscriptionWidgetViewModel.h"
#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/Logging/DebugPrint.h"

namespace nuvlo {

namespace {

using Lifecycle = TranscriptionRecordingLifecycle;
using Kind = WebSocketEvent::Kind;

bool isHandled(Kind kind)
{
    switch (kind) {
    case Kind::transcriptionStarted:
    case Kind::transcriptionProgress:
    case Kind::transcriptionCompleted:
    case Kind::transcriptionFailed:
    case Kind::connectionStateChanged:
    case Kind::modelReady:
    case Kind::transcriptionCanceled:
        return true;
    default:
        return false;
    }
}

std::optional<double> number(const boost::json::object& payload, std::string_view key)
{
    const auto* value = payload.if_contains(key);
    if (!value)
        return std::nullopt;
    if (value->is_double())
        return value->as_double();
    if (value->is_int64())
        return double(value->as_int64());
    if (value->is_uint64())
        return double(value->as_uint64());
    return std::nullopt;
}

// The progress text of a payload, none when it gives nothing to show.
std::optional<std::string> progressText(const boost::json::object& payload)
{
    if (const auto* message = payload.if_contains("message"); message && message->is_string() && !message->as_string().empty())
        return std::string(message->as_string());
    const auto current = number(payload, "current_time_seconds");
    const auto duration = number(payload, "audio_duration_seconds");
    if (current && duration && *duration > 0)
        return fmt::format("Transcribing with Parakeet: {:.1f}s / {:.1f}s", *current, *duration);
    return std::nullopt;
}

float clampedLevel(float level)
{
    if (std::isnan(level))
        return 0.0f;
    return std::clamp(level, 0.0f, 1.0f);
}

} // namespace

void TranscriptionWidgetViewModel::setupSubscriptions()
{
    debugPrint("\n🔄 Setting up subscriptions");
    cancellables_.clear();
    debugPrint("✨ Cleared existing subscriptions");

    cancellables_.push_back(webSocketService_->eventSubject.subscribe([weak = weak_from_this()](const WebSocketEvent& event) {
        if (!isHandled(event.kind))
            return;
        // The event is the dictation's that is current when it arrives.
        if (auto self = weak.lock())
            self->dictationStep(self->dictation_.current(), {}, "socket event",
                                [event](TranscriptionWidgetViewModel& model) { model.handle(event); });
    }));
    debugPrint("📥 Adding WebSocket event subscription to cancellables");

    cancellables_.push_back(webSocketService_->isConnected.subscribe([weak = weak_from_this()](const bool& connected) {
        if (auto self = weak.lock())
            self->later("connection state", [connected](TranscriptionWidgetViewModel& model) {
                debugPrint(std::string("🔌 Connection state changed: ") + (connected ? "true" : "false"));
                model.handleTranscriptionConnectionStateChange(connected);
            });
    }));
    debugPrint("📥 Adding connection state subscription to cancellables");

    cancellables_.push_back(audioCaptureService_->isRecording.subscribeToChanges([weak = weak_from_this()](const bool& recording) {
        if (auto self = weak.lock())
            self->later("recorder state", [recording](TranscriptionWidgetViewModel& model) { model.handleRecorderStopped(recording); });
    }));

    cancellables_.push_back(audioCaptureService_->audioLevel.subscribe([weak = weak_from_this()](const float& level) {
        if (auto self = weak.lock())
            self->later("audio level", [level](TranscriptionWidgetViewModel& model) { model.sendLevel(clampedLevel(level)); });
    }));
    debugPrint("📥 Adding audio level subscription to cancellables");

    cancellables_.push_back(audioCaptureService_->error.subscribe([weak = weak_from_this()](const std::optional<std::string>& text) {
        if (!text)
            return;
        if (auto self = weak.lock())
            self->later("audio capture error", [text](TranscriptionWidgetViewModel& model) {
                debugPrint("❌ Audio capture error: " + *text);
                model.setError(*text);
            });
    }));
    debugPrint("📥 Adding error subscription to cancellables");
}

void TranscriptionWidgetViewModel::handleRecorderStopped(bool recording)
{
    if (recording || recordingLifecycle.get() != Lifecycle::recording)
        return;
    const auto& recorderError = audioCaptureService_->error.get();
    setError(recorderError ? *recorderError : std::string(AudioCaptureService::interruptedText));
    setText(readyText);
    setRecordingLifecycle(Lifecycle::failed);
}

void TranscriptionWidgetViewModel::handle(const WebSocketEvent& event)
{
    switch (event.kind) {
    case Kind::transcriptionStarted:
        suppressHotkey();
        if (isRecording.get())
            setText(recordingText);
        break;
    case Kind::transcriptionProgress:
        if (recordingLifecycle.get() != Lifecycle::processing || !event.message())
            break;
        if (auto text = progressText(*event.message()))
            setText(std::move(*text));
        break;
    case Kind::transcriptionCompleted:
        handleTranscriptionCompleted(event.text() ? *event.text() : std::string());
        break;
    case Kind::transcriptionFailed:
        handleTranscriptionFailed(event.text() ? *event.text() : std::string());
        break;
    case Kind::connectionStateChanged:
        if (const auto connected = event.connected()) {
            debugPrint(std::string("🔌 Connection state changed: ") + (*connected ? "true" : "false"));
            handleTranscriptionConnectionStateChange(*connected);
        }
        break;
    case Kind::modelReady:
        debugPrint("✅ Model ready event received");
        publish(isModelReady, true);
        publish(isModelLoading, false);
        break;
    case Kind::transcriptionCanceled:
        releaseHotkey();
        setText("Recording canceled");
        setRecordingLifecycle(Lifecycle::idle);
        after(1.5, "ready after canceled event", [](TranscriptionWidgetViewModel& self) { self.setText(readyText); });
        break;
    default:
        break;
    }
}

void TranscriptionWidgetViewModel::handleTranscriptionCompleted(const std::string& transcript)
{
    // A recording overtaken by the event must not hold the microphone on, unseen.
    if (recordingLifecycle.get() == Lifecycle::recording)
        stopRecorderKeepingAudio(false);
    else
        unsentRecording_.reset();
    deliveredTranscript_ = transcript;
    setText(transcript);
    setRecordingLifecycle(Lifecycle::idle);
    releaseHotkey();
    spawn("close after paste", closeAfterPasteCheck(weak_from_this(), dictation_.current()));
}

void TranscriptionWidgetViewModel::handleTranscriptionFailed(const std::string& message)
{
    const bool keepsRecording = isModelLoading.get() && recordingLifecycle.get() == Lifecycle::recording;
    setError("Error: " + message);
    publish(isModelLoading, false);
    pendingAutoStartRecording = false;
    releaseHotkey();
    if (keepsRecording)
        return;
    if (recordingLifecycle.get() == Lifecycle::recording)
        stopRecorderKeepingAudio(false);
    setRecordingLifecycle(Lifecycle::failed);
}

void TranscriptionWidgetViewModel::handleTranscriptionConnectionStateChange(bool connected)
{
    publish(isConnected, connected);
    if (connected) {
        resendUnsentRecording();
        return;
    }
    releaseHotkey();
    pendingAutoStartRecording = false;
    publish(isModelReady, false);
    publish(isModelLoading, false);
    const auto lifecycle = recordingLifecycle.get();
    switch (lifecycle) {
    case Lifecycle::starting:
        cancelRecordingStartup();
        setError("Connection lost before microphone recording started.");
        setRecordingLifecycle(Lifecycle::failed);
        break;
    case Lifecycle::recording:
        stopRecorderKeepingAudio(true);
        setError("Connection lost before transcription could be sent.");
        setRecordingLifecycle(Lifecycle::failed);
        break;
    case Lifecycle::processing:
        if (unsentRecording_)
            unsentRecording_->resendOnReconnect = true;
        setError("Connection lost before transcription completed.");
        setRecordingLifecycle(Lifecycle::failed);
        break;
    case Lifecycle::idle:
    case Lifecycle::failed:
        // A transcript on screen stays there until the user moves on.
        if (deliveredTranscript_ && transcriptionText.get() == *deliveredTranscript_)
            return;
        break;
    }
    setText(disconnectedText);
}

void TranscriptionWidgetViewModel::releaseHotkey()
{
    hotkeyService_.isTranscriptionHotkeySuppressed = false;
    hotkeyService_.transcriptionHotkeyGestureState.clearOwnedStartGesture();
}

void TranscriptionWidgetViewModel::suppressHotkey()
{
    hotkeyService_.isTranscriptionHotkeySuppressed = true;
    hotkeyService_.transcriptionHotkeyGestureState.clearOwnedStartGesture();
}

boost::asio::awaitable<void> TranscriptionWidgetViewModel::closeAfterPasteCheck(Weak weak, runtime::SessionTicket dictation)
{
    auto self = weak.lock();
    if (!self)
        co_return;
    APIClient& client = self->client();
    self.reset();
    TranscriptionSettings settings = getCachedTranscriptionSettings(client);
    std::optional<std::string> body;
    try {
        std::string fetched = co_await client.get("/settings/transcription");
        body = std::move(fetched);
    } catch (const std::exception&) {
        // The cached settings stand in.
    }
    if (body) {
        try {
            settings = json::decodeJSON<TranscriptionSettingsResponse>(*body).settings;
        } catch (const std::exception&) {
            co_return;
        }
        client.settingsCaches().cachedTranscriptionSettings.replace(settings);
    }
    if (!settings.autoPaste || !settings.autoCloseOnPaste)
        co_return;
    if (auto self = weak.lock())
        self->dictationStep(std::move(dictation), std::chrono::milliseconds(250), "close after paste", [](TranscriptionWidgetViewModel&) {
            platform::environment().notifications->post("CloseTranscriptionWidgetRequest");
        });
}

} // namespace nuvlo
