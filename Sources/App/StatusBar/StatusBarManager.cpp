#include "App/StatusBar/StatusBarManager.h"

#include <exception>

#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "App/VoiceMode/VoiceModeWindowController.h"
#include "Platform/Application.h"
#include "Platform/Menu.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/StatusBar.h"
#include "Services/APIClient/APIClient.h"
#include "Services/ActivityCapture/ActivityCaptureManagementAPI.h"
#include "Services/MeetingDetection/MeetingDetectionAPI.h"
#include "Services/ProactiveSuggestions/AmbientSuggestionsAPI.h"
#include "Services/Settings/ActivityCaptureSettingsAPI.h"
#include "Services/Settings/VoiceListenerSettingsAPI.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

StatusBarManager::StatusBarManager(std::shared_ptr<platform::StatusBar> statusBarProvider, APIClient* client)
    : statusBarProvider_(std::move(statusBarProvider))
    , client_(client)
{
    if (!statusBarProvider_)
        return;
    statusBarItem.statusItem = statusBarProvider_->makeStatusItem();
    statusBarItem.updateIconForCurrentState();
    buildMenu();
}

StatusBarManager::~StatusBarManager() = default;

void StatusBarManager::toggleTranscriptionWidget()
{
    if (transcriptionController->isWidgetOpen())
        transcriptionController->hide();
    else
        transcriptionController->show(false);
}

APIClient& StatusBarManager::client() const { return client_ ? *client_ : APIClient::shared(); }

void StatusBarManager::buildMenu()
{
    auto menu = platform::environment().menus->makeMenu("Nuvlo");
    platform::MenuItem notice;
    notice.title = startupNoticeTitle;
    notice.tag = startupNoticeTag;
    notice.isEnabled = false;
    notice.isHidden = client().isBackendAvailable();
    menu->addItem(std::move(notice));
    statusBarItem.statusItem->setMenu(menu);
    statusBarItem.statusMenu = std::move(menu);
}

boost::asio::awaitable<void> StatusBarManager::loadInitialVoiceListenerState()
{
    try {
        const auto settings = co_await getVoiceListenerSettings(client());
        isVoiceListenerEnabled.set(settings.voiceListenerEnabled);
    } catch (const std::exception&) {
        co_return;
    }
    statusBarItem.updateIconForCurrentState();
}

boost::asio::awaitable<void> StatusBarManager::refreshActivityCaptureState()
{
    try {
        const auto settings = co_await getActivityCaptureSettings(client());
        const auto status = co_await fetchActivityCaptureStatus(client());
        isActivityCaptureEnabled.set(settings.activityCaptureEnabled);
        isActivityCaptureActive.set(status.enabled);
    } catch (const std::exception&) {
        co_return;
    }
    statusBarItem.updateIconForCurrentState();
}

void StatusBarManager::updateActivityCaptureEnabledState(bool enabled)
{
    isActivityCaptureEnabled.set(enabled);
    if (!enabled)
        isActivityCaptureActive.set(false);
    if (statusBarItem.statusMenu && statusBarItem.statusItem)
        buildMenu();
    statusBarItem.updateIconForCurrentState();
}

boost::asio::awaitable<void> StatusBarManager::refreshAmbientSuggestionState()
{
    try {
        const auto status = co_await getAmbientSuggestionStatus(client());
        isAmbientSuggestionsEnabled.set(status.enabled);
        isAmbientSuggestionsRunning.set(status.isRunning.value_or(false));
    } catch (const std::exception&) {
        co_return;
    }
    statusBarItem.updateIconForCurrentState();
}

boost::asio::awaitable<void> StatusBarManager::refreshMeetingDetectionState()
{
    try {
        const auto status = co_await getMeetingDetectionStatus(client());
        isMeetingDetectionEnabled.set(status.enabled);
        isMeetingDetectionRunning.set(status.isRunning.value_or(false));
    } catch (const std::exception&) {
        co_return;
    }
    statusBarItem.updateIconForCurrentState();
}

boost::asio::awaitable<void> StatusBarManager::startVoiceModeIntegration()
{
    if (std::exchange(voiceModeIntegrationStarted_, true))
        co_return;
    auto resuming = VoiceModeCoordinator::shared().resumeIfEnabledAtLaunch();
    co_await std::move(resuming);
}

void StatusBarManager::openVoiceMode() { VoiceModeWindowController::shared().show(); }

void StatusBarManager::openNuvloBoard()
{
    DevLogger::shared().info("Opening NuvloBoard from status menu", "StatusBarManager");
    windowCoordinator.openNuvloBoard();
}

void StatusBarManager::disableStatusItem()
{
    if (auto item = std::exchange(statusBarItem.statusItem, nullptr)) {
        item->setMenu(nullptr);
        statusBarItem.statusMenu.reset();
        statusBarProvider_->removeStatusItem(item);
    }
}

void StatusBarManager::quitApp()
{
    APIClient* client = &this->client();
    std::weak_ptr<TranscriptionWindowController> widget = transcriptionController;
    tasks_.spawn("quit", [](APIClient* client,
                            std::weak_ptr<TranscriptionWindowController> widget) -> boost::asio::awaitable<void> {
        // A dictation in progress is handed over before the backend is asked to go.
        if (auto open = widget.lock())
            open->hide();
        APIClient::setBackendShuttingDown();
        try {
            co_await client->post<EmptyBody>("/shutdown", EmptyBody{});
        } catch (const std::exception&) {
            // The application goes either way.
        }
        platform::environment().application->terminate();
    }(client, std::move(widget)));
}

} // namespace nuvlo
