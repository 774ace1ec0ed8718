// Escape while something records, and the conversation and board hot keys.
#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AgentTaskResult/AgentTaskFollowUpCaptureLease.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/Conversation/ConversationWidgetManager.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Hotkeys/HotkeyKeyName.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/StatusBar/StatusBarManager.h"

namespace nuvlo {

namespace {

bool assistantRecords()
{
    const auto& controller = AssistantSessionWindowController::sharedController();
    return controller && controller->viewModel && controller->viewModel->isRecording.get();
}

bool followUpRecords() { return AgentTaskFollowUpCaptureLease::shared().ownerID.has_value(); }

} // namespace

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
    const auto delegate = AppDelegate::current();
    if (!delegate || !delegate->statusBarManager)
        return false;
    if (activeCaptureViewModel())
        return true;
    return dictationRecords() || assistantRecords() || followUpRecords();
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
    const auto delegate = AppDelegate::current();
    if (!delegate || !delegate->statusBarManager)
        return;
    // Every recorder that records is cancelled, each in a task of its own.
    const bool dictation = dictationRecords();
    const bool assistant = assistantRecords();
    const bool capture = activeCaptureViewModel() != nullptr;
    const bool followUp = followUpRecords();
    if (dictation) {
        startTask("cancel dictation", [](auto self) -> boost::asio::awaitable<void> {
            if (auto controller = self->transcriptionHotkeyController())
                co_await controller->cancelRecording();
        });
    }
    if (assistant) {
        startTask("cancel writing assistant", [](auto) -> boost::asio::awaitable<void> {
            if (const auto& controller = AssistantSessionWindowController::sharedController())
                controller->viewModel->cancelOperation();
            co_return;
        });
    }
    std::weak_ptr<StatusBarManager> manager = delegate->statusBarManager;
    if (capture) {
        startTask("cancel agent-task capture", [manager](auto) -> boost::asio::awaitable<void> {
            if (auto statusBar = manager.lock(); statusBar && statusBar->windowCoordinator.captureController())
                statusBar->windowCoordinator.captureController()->cancelActiveCapture();
            co_return;
        });
    }
    if (followUp) {
        startTask("cancel follow-up", [](auto) -> boost::asio::awaitable<void> {
            if (auto cancel = AgentTaskFollowUpCaptureLease::shared().cancelAction)
                cancel();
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
    ConversationWidgetManager::controller().toggle();
}

boost::asio::awaitable<void> HotkeyService::handleHomeBoardHotkey()
{
    if (const auto delegate = AppDelegate::current(); delegate && delegate->statusBarManager)
        delegate->statusBarManager->windowCoordinator.toggleNuvloBoard();
    co_return;
}

} // namespace nuvlo
