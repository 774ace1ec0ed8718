// Escape while something records, and the conversation and board hot keys.
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Hotkeys/HotkeyKeyName.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Hotkeys/HotkeyWindows.h"

namespace nuvlo {

bool HotkeyService::dictationRecords() const
{
    const auto controller = transcriptionHotkeyController();
    return controller &&
           controller->hotkeyRecordingState() == TranscriptionHotkeyGestureState::ControllerState::recording;
}

void HotkeyService::handleRecordingStateChange(const platform::Notification& notification)
{
    const auto* isRecording = notification.userInfo.if_contains("isRecording");
    const auto* source = notification.userInfo.if_contains("source");
    if (!isRecording || !isRecording->is_bool() || !source || !source->is_string())
        return;
    if (!isEnabled.get())
        return;
    if (!checkForActiveRecording()) {
        cleanupEscapeKeyHandlers();
        return;
    }
    if (escapeHotKey)
        return;
    cleanupEscapeKeyHandlers();
    escapeHotKey = platform::environment().hotKeys->registerHotKey({escapeKeyCode, platform::KeyModifiers::none});
    Weak weak = weak_from_this();
    escapeHotKey->setKeyDownHandler([weak] {
        if (auto self = weak.lock())
            self->handleEscapeKeyPress();
    });
}

bool HotkeyService::checkForActiveRecording() const
{
    const auto windows = HotkeyService::windows();
    if (!windows->hasStatusItem())
        return false;
    if (windows->isCapturing())
        return true;
    return dictationRecords() || windows->assistantSessionRecords() || windows->followUpRecords();
}

void HotkeyService::cleanupEscapeKeyHandlers()
{
    if (!escapeHotKey)
        return;
    escapeHotKey->setKeyDownHandler({});
    escapeHotKey->setKeyUpHandler({});
    escapeHotKey.reset();
}

void HotkeyService::handleEscapeKeyPress()
{
    const auto windows = HotkeyService::windows();
    if (!windows->hasStatusItem())
        return;
    // Every recorder that records is cancelled, each in a task of its own.
    const bool dictation = dictationRecords();
    const bool assistant = windows->assistantSessionRecords();
    const bool capture = windows->isCapturing();
    const bool followUp = windows->followUpRecords();
    if (dictation) {
        startTask("cancel dictation", [](auto self) -> boost::asio::awaitable<void> {
            if (auto controller = self->transcriptionHotkeyController())
                co_await controller->cancelRecording();
        });
    }
    if (assistant) {
        startTask("cancel writing assistant", [](auto) -> boost::asio::awaitable<void> {
            HotkeyService::windows()->cancelAssistantSession();
            co_return;
        });
    }
    if (capture) {
        startTask("cancel agent-task capture", [](auto) -> boost::asio::awaitable<void> {
            HotkeyService::windows()->cancelCapture();
            co_return;
        });
    }
    if (followUp) {
        startTask("cancel follow-up", [](auto) -> boost::asio::awaitable<void> {
            HotkeyService::windows()->cancelFollowUpCapture();
            co_return;
        });
    }
}

boost::asio::awaitable<void> HotkeyService::handleConversationHotkey()
{
    std::optional<std::string> failure;
    try {
        co_await apiClient.postEncoded("/hotkeys/conversation", std::nullopt);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (failure) {
        platform::environment().processInfo->standardOutput().write("Failed to handle conversation hotkey: " + *failure + "\n");
        co_return;
    }
    windows()->toggleConversationWidget();
}

boost::asio::awaitable<void> HotkeyService::handleHomeBoardHotkey()
{
    windows()->toggleBoard();
    co_return;
}

} // namespace nuvlo
