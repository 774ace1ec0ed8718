// The transcription hot key: toggle and push-to-talk, by combination or by double press.
#include <cmath>

#include <fmt/format.h>

#include <boost/uuid/random_generator.hpp>

#include "Services/APIClient/APIClient.h"
#include "Services/Hotkeys/HotkeyClock.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Hotkeys/HotkeyWindows.h"
#include "Services/Settings/CachedSettings.h"
#include "Support/Logging/DebugPrint.h"

namespace nuvlo {

namespace {

using ControllerState = TranscriptionHotkeyGestureState::ControllerState;
using Controller = TranscriptionHotkeyControlling;

constexpr std::string_view noControllerLine = "❌ Failed to get AppDelegate or StatusBarManager";

} // namespace

std::shared_ptr<TranscriptionHotkeyControlling> HotkeyService::transcriptionHotkeyController() const
{
    if (transcriptionControllerOverride)
        return transcriptionControllerOverride;
    return windows()->dictation();
}

HotkeyService::PushToTalk HotkeyService::transcriptionPushToTalk() const
{
    // A failed read leaves the defaults in the cache: push-to-talk off, 750 ms.
    const auto settings = getCachedTranscriptionSettings(apiClient);
    return {settings.enablePushToTalk, double(settings.pushToTalkThresholdMs) / 1000.0};
}

boost::asio::awaitable<void> HotkeyService::handleTranscriptionHotkey()
{
    hotkeyPressTimestamps["transcribe_audio"] = hotkeySecondsSince1970();
    const auto controller = transcriptionHotkeyController();
    if (!controller) {
        debugPrint(noControllerLine);
        co_return;
    }
    debugPrint("\n=== Handling Transcription Hotkey ===");
    if (!controller->isWidgetOpen()) {
        debugPrint("📝 No widget found, creating new one and starting recording");
        co_await controller->startRecording();
        co_return;
    }
    debugPrint("🎯 Widget exists, checking recording state");
    // A transcription still running does not stop a new recording from starting.
    switch (controller->hotkeyRecordingState()) {
    case ControllerState::starting:
        debugPrint("⏹️ Recording startup in progress, canceling startup");
        co_await controller->cancelRecording();
        co_return;
    case ControllerState::recording:
        debugPrint("⏹️ Recording in progress, stopping and beginning transcription");
        controller->stopRecording();
        co_return;
    default:
        break;
    }
    debugPrint("▶️ Widget inactive, starting recording");
    co_await controller->startRecording();
}

boost::asio::awaitable<void> HotkeyService::handleTranscriptionKeyRelease(double pressDuration)
{
    debugPrint(fmt::format("🔧 ENTERED handleTranscriptionKeyRelease with duration: {:.3f}s", pressDuration));
    const auto pushToTalk = transcriptionPushToTalk();
    debugPrint(fmt::format("🔧 Fetched settings: enablePushToTalk={}, threshold={}ms", pushToTalk.enabled,
                           std::llround(pushToTalk.thresholdSeconds * 1000)));
    const auto controller = transcriptionHotkeyController();
    if (!pushToTalk.applies(pressDuration) || !controller)
        co_return;
    // A hold released before the recording started cancels the start.
    switch (controller->hotkeyRecordingState()) {
    case ControllerState::starting:
        co_await controller->cancelRecording();
        break;
    case ControllerState::recording:
        controller->stopRecording();
        break;
    default:
        break;
    }
}

void HotkeyService::handleAcceptedTranscriptionDoublePress()
{
    auto& gesture = transcriptionHotkeyGestureState;
    const auto controller = transcriptionHotkeyController();
    if (!controller) {
        debugPrint(noControllerLine);
        gesture.clearOwnedStartGesture();
        return;
    }
    const auto state = controller->hotkeyRecordingState();
    gesture.clearOwnedStartGesture();
    std::weak_ptr<Controller> weakController = controller;
    switch (state) {
    case ControllerState::starting:
        startTask("cancel dictation start", [weakController](auto) -> boost::asio::awaitable<void> {
            if (auto controller = weakController.lock())
                co_await controller->cancelRecording();
        });
        return;
    case ControllerState::recording:
        controller->stopRecording();
        return;
    case ControllerState::processing:
        return;
    case ControllerState::idle:
    case ControllerState::failed:
        break;
    }
    static thread_local boost::uuids::random_generator makeID;
    const auto id = makeID();
    gesture.ownedStartGesture = TranscriptionHotkeyGestureState::OwnedStartGesture{id, false};
    tasks_.spawn("dictation start", startDictation(weak_from_this(), weakController, id));
}

boost::asio::awaitable<void> HotkeyService::startDictation(Weak weakSelf, std::weak_ptr<TranscriptionHotkeyControlling> weakController,
                                                          TranscriptionHotkeyGestureState::GestureID id)
{
    auto controller = weakController.lock();
    if (!controller || weakSelf.expired())
        co_return;
    co_await controller->startRecording();
    // A push-to-talk release while the start ran stops the recording once it runs.
    // Recording as the hot key sees it: a model that records.
    auto self = weakSelf.lock();
    if (self && controller->hotkeyRecordingState() == ControllerState::recording &&
        self->transcriptionHotkeyGestureState.consumeDeferredStop(id))
        controller->stopRecording();
}

void HotkeyService::handleTranscriptionDoublePressRelease(double pressDuration)
{
    auto& gesture = transcriptionHotkeyGestureState;
    const auto pushToTalk = transcriptionPushToTalk();
    const auto controller = transcriptionHotkeyController();
    if (!controller) {
        gesture.clearOwnedStartGesture();
        return;
    }
    const auto state = controller->hotkeyRecordingState();
    if (!gesture.ownedStartGesture)
        return;
    if (pushToTalk.applies(pressDuration) && (state == ControllerState::idle || state == ControllerState::starting)) {
        gesture.ownedStartGesture->hasDeferredStop = true;
        return;
    }
    gesture.clearOwnedStartGesture();
    if (pushToTalk.applies(pressDuration) && state == ControllerState::recording)
        controller->stopRecording();
}

} // namespace nuvlo
