#include "App/StatusBar/StatusBarManager.h"

#include <exception>
#include <map>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "App/AppDelegate/AppDelegate.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/ProblemReport/ProblemReportService.h"
#include "App/StatusBar/StatusBarMenuBuilder.h"
#include "App/StatusBar/StatusBarMenuUpdater.h"
#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "App/VoiceMode/VoiceModeWindowController.h"
#include "Platform/Application.h"
#include "Platform/Menu.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/StatusBar.h"
#include "Platform/Runtime/StartedLater.h"
#include "Services/APIClient/APIClient.h"
#include "Services/ActivityCapture/ActivityCaptureManagementAPI.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/MeetingDetection/MeetingDetectionAPI.h"
#include "Services/ProactiveSuggestions/AmbientSuggestionsAPI.h"
#include "Services/Settings/ActivityCaptureSettingsAPI.h"
#include "Services/Settings/SettingsCaches.h"
#include "Services/Settings/VoiceListenerSettingsAPI.h"
#include "Settings/Shell/SettingsShellWindowController.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

using WeakManager = std::weak_ptr<StatusBarManager>;
using B = StatusBarMenuBuilder;

constexpr const char* recordingStateChanged = "RecordingStateChanged";

bool checksVoiceModeItem(const VoiceModePhase& phase) { return !phase.isOffOrFailed(); }

boost::asio::awaitable<void> setUpStatusItemAndMenu(WeakManager weak)
{
    if (auto self = weak.lock()) {
        self->statusBarItem.setupStatusBar();
        self->setupMenu();
    }
    co_return;
}

boost::asio::awaitable<void> updateMenuOnce(WeakManager weak)
{
    if (auto self = weak.lock())
        self->updateMenu();
    co_return;
}

// The records behind the menu's switches: every choice and every read of one takes its turn in
// the record's order, so a late answer never undoes a choice that landed meanwhile.
constexpr std::string_view activityCaptureStatusPath = "/activity-capture/status";
constexpr std::string_view meetingDetectionStatusPath = "/meeting-detection/status";

// What `read` answers, read after every choice under way.
template <class Answer>
boost::asio::awaitable<std::optional<Answer>> readInTurn(APIClient& api, std::string_view record,
                                                         std::function<boost::asio::awaitable<Answer>()> read)
{
    auto reading = api.settingsCaches().orders.of(record).load(std::move(read));
    try {
        co_return co_await std::move(reading);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// A read the caller's turn already orders; a failure changes nothing.
template <class Answer>
boost::asio::awaitable<std::optional<Answer>> readNow(boost::asio::awaitable<Answer> read)
{
    try {
        co_return co_await std::move(read);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

void showVoiceListener(const WeakManager& weak, const std::optional<VoiceListenerSettingsData>& settings)
{
    auto self = weak.lock();
    if (!self)
        return;
    if (settings)
        self->isVoiceListenerEnabled.setAndPublish(settings->voiceListenerEnabled);
    self->refreshMenuAndIcon();
}

void showActivityCaptureStatus(const WeakManager& weak, const std::optional<ActivityCaptureStatusResponse>& status)
{
    auto self = weak.lock();
    if (!self)
        return;
    if (status)
        self->isActivityCaptureActive.setAndPublish(status->enabled);
    self->refreshMenuAndIcon();
}

void showMeetingDetection(const WeakManager& weak, const std::optional<MeetingDetectionStatusResponse>& status)
{
    auto self = weak.lock();
    if (!self)
        return;
    if (status) {
        self->isMeetingDetectionEnabled.setAndPublish(status->enabled);
        self->isMeetingDetectionRunning.setAndPublish(status->isRunning.value_or(false));
    }
    self->refreshMenuAndIcon();
}

boost::asio::awaitable<void> loadVoiceListenerState(WeakManager weak, APIClient& api)
{
    // After the choices made from the menu: a read sent before one would undo it.
    std::function<boost::asio::awaitable<VoiceListenerSettingsData>()> read = [client = &api] {
        return getVoiceListenerSettings(*client);
    };
    auto reading = readInTurn(api, voiceListenerSettingsPath, std::move(read));
    const auto settings = co_await std::move(reading);
    if (settings)
        showVoiceListener(weak, settings);
}

boost::asio::awaitable<void> refreshActivityCapture(WeakManager weak, APIClient& api)
{
    using namespace boost::asio::experimental::awaitable_operators;
    using Answers = std::tuple<ActivityCaptureSettingsData, ActivityCaptureStatusResponse>;
    // Both requests are in flight together; a failed one cancels the other and changes nothing.
    std::function<boost::asio::awaitable<Answers>()> read = [client = &api] {
        auto settingsRead = getActivityCaptureSettings(*client);
        auto statusRead = fetchActivityCaptureStatus(*client);
        return std::move(settingsRead) && std::move(statusRead);
    };
    auto reading = readInTurn(api, activityCaptureStatusPath, std::move(read));
    const auto answers = co_await std::move(reading);
    if (!answers)
        co_return;
    if (auto self = weak.lock())
        self->isActivityCaptureEnabled.setAndPublish(std::get<0>(*answers).activityCaptureEnabled);
    showActivityCaptureStatus(weak, std::get<1>(*answers));
}

boost::asio::awaitable<void> refreshAmbientSuggestions(WeakManager weak, APIClient& api)
{
    auto reading = getAmbientSuggestionStatus(api);
    std::optional<AmbientSuggestionStatusResponse> status;
    try {
        status = co_await std::move(reading);
    } catch (const std::exception&) {
        co_return;
    }
    if (auto self = weak.lock()) {
        self->isAmbientSuggestionsEnabled.setAndPublish(status->enabled);
        self->isAmbientSuggestionsRunning.setAndPublish(status->isRunning.value_or(false));
        self->refreshMenuAndIcon();
    }
}

boost::asio::awaitable<void> refreshMeetingDetection(WeakManager weak, APIClient& api)
{
    std::function<boost::asio::awaitable<MeetingDetectionStatusResponse>()> read = [client = &api] {
        return getMeetingDetectionStatus(*client);
    };
    auto reading = readInTurn(api, meetingDetectionStatusPath, std::move(read));
    const auto status = co_await std::move(reading);
    if (status)
        showMeetingDetection(weak, status);
}

// One choice of a switch from the menu, in its record's turn: after every choice made before it,
// so it asks for the opposite of what the one before left. `choose` sends the change for what the
// mark shows now and shows what the backend then holds.
using Choice = boost::asio::awaitable<void> (*)(WeakManager, APIClient&, bool shownOn);

boost::asio::awaitable<void> chooseInTurn(WeakManager weak, APIClient& api, std::string_view record,
                                          runtime::Observable<bool> StatusBarManager::*shown, Choice choose)
{
    auto taking = api.settingsCaches().orders.of(record).takeTurn();
    const auto turn = co_await std::move(taking);
    bool shownOn = false;
    if (auto self = weak.lock())
        shownOn = ((*self).*shown).get();
    else
        co_return;
    auto choosing = choose(weak, api, shownOn);
    co_await std::move(choosing);
}

// The backend's answer wins: it may have refused the change. Without an answer (failed, or its
// connection dropped after the backend took it) the state is read again.
boost::asio::awaitable<void> chooseVoiceListener(WeakManager weak, APIClient& api, bool shownOn)
{
    auto updating = readNow(updateVoiceListenerSettings(api, !shownOn));
    auto settings = co_await std::move(updating);
    if (!settings) {
        auto reading = readNow(getVoiceListenerSettings(api));
        settings = co_await std::move(reading);
    }
    showVoiceListener(weak, settings);
}

// The toggle's answer carries no state: what runs is read after it, whatever its outcome.
boost::asio::awaitable<void> chooseActivityCapture(WeakManager weak, APIClient& api, bool)
{
    auto toggling = readNow(api.postEncoded("/activity-capture/toggle", std::nullopt));
    co_await std::move(toggling);
    auto reading = readNow(fetchActivityCaptureStatus(api));
    const auto status = co_await std::move(reading);
    showActivityCaptureStatus(weak, status);
}

boost::asio::awaitable<void> chooseMeetingDetection(WeakManager weak, APIClient& api, bool shownOn)
{
    auto operation = readNow(shownOn ? stopMeetingDetection(api) : startMeetingDetection(api));
    co_await std::move(operation);
    auto reading = readNow(getMeetingDetectionStatus(api));
    const auto status = co_await std::move(reading);
    showMeetingDetection(weak, status);
}

} // namespace

std::shared_ptr<StatusBarManager> StatusBarManager::make(std::shared_ptr<platform::StatusBar> statusBarProvider,
                                                         APIClient* client, HotkeyService* hotkeys,
                                                         std::shared_ptr<WebSocketService> webSocket)
{
    auto manager = std::make_shared<StatusBarManager>(std::move(statusBarProvider), client, hotkeys, std::move(webSocket));
    manager->statusBarItem.statusBarManager = manager;
    manager->start();
    return manager;
}

StatusBarManager::StatusBarManager(std::shared_ptr<platform::StatusBar> statusBarProvider, APIClient* client,
                                   HotkeyService* hotkeys, std::shared_ptr<WebSocketService> webSocket)
    : transcriptionController(
          std::make_shared<TranscriptionWindowController>(TranscriptionWindowController::Services{std::move(webSocket), hotkeys}))
    , windowCoordinator(client)
    , statusBarItem(statusBarProvider)
    , statusBarProvider_(std::move(statusBarProvider))
    , client_(client)
    , hotkeys_(hotkeys)
{
}

StatusBarManager::~StatusBarManager() = default;

APIClient& StatusBarManager::client() const { return client_ ? *client_ : APIClient::shared(); }

HotkeyService& StatusBarManager::hotkeys() const { return hotkeys_ ? *hotkeys_ : HotkeyService::shared(); }

SettingsShellWindowController& StatusBarManager::settings() const
{
    return settingsWindow ? settingsWindow() : SettingsShellWindowController::shared();
}

void StatusBarManager::start()
{
    if (!statusBarProvider_)
        return;
    const WeakManager weak = weak_from_this();
    tasks_.spawn("status item and menu", runtime::startedLater(setUpStatusItemAndMenu(weak)));
    auto& notifications = *platform::environment().notifications;
    for (const char* name : {hotkeyStateChangedNotification.data(), hotkeyBindingsChangedNotification.data(), recordingStateChanged})
        cancellables_.push_back(notifications.addObserver(name, [weak](const platform::Notification& notification) {
            if (auto self = weak.lock())
                self->handleNotification(notification);
        }));
    cancellables_.push_back(transcriptionController->recordingStatePublisher().subscribe([weak](bool isRecording) {
        if (auto self = weak.lock())
            self->tasks_.spawn("recording state", runtime::startedLater([](WeakManager weak, bool isRecording) -> boost::asio::awaitable<void> {
                if (auto self = weak.lock())
                    self->setRecordingState(isRecording);
                co_return;
            }(weak, isRecording)));
    }));
    tasks_.spawn("menu update", runtime::startedLater(updateMenuOnce(weak)));
}

void StatusBarManager::setupMenu()
{
    const WeakManager weak = weak_from_this();
    auto menu = StatusBarMenuBuilder::buildMenu(hotkeys(), [weak](const std::string& action) {
        if (auto self = weak.lock())
            self->performMenuAction(action);
    });
    if (statusBarItem.statusItem)
        statusBarItem.statusItem->setMenu(menu);
    statusBarItem.statusMenu = menu;
    if (auto* notice = menu->itemWithTag(B::startupNoticeTag))
        notice->isHidden = client().isBackendAvailable();
    if (auto* item = menu->itemWithTag(B::hotkeysTag)) {
        item->isOn = hotkeys().isEnabled.get();
        item->title = B::hotkeysTitle;
    }
    if (auto* item = menu->itemWithTag(B::voiceActivationTag)) {
        item->isOn = isVoiceListenerEnabled.get();
        item->title = B::voiceActivationTitle;
    }
}

void StatusBarManager::handleNotification(const platform::Notification& notification)
{
    if (notification.name == recordingStateChanged) {
        const auto* value = notification.userInfo.if_contains("isRecording");
        if (value && value->is_bool())
            setRecordingState(value->get_bool());
        return;
    }
    statusBarItem.isActiveState = hotkeys().isEnabled.get();
    statusBarItem.updateIconForCurrentState();
    updateMenu();
}

void StatusBarManager::setRecordingState(bool isRecording)
{
    statusBarItem.isRecordingState = isRecording;
    statusBarItem.updateIconForCurrentState();
}

void StatusBarManager::updateMenu()
{
    if (statusBarItem.statusMenu)
        StatusBarMenuUpdater::updateMenuItems(*statusBarItem.statusMenu, hotkeys(), this);
}

void StatusBarManager::refreshMenuAndIcon()
{
    updateMenu();
    statusBarItem.updateIconForCurrentState();
}

// The refreshes start from a weak reference, so a caller may let go of the manager while one runs.
boost::asio::awaitable<void> StatusBarManager::loadInitialVoiceListenerState()
{
    return loadVoiceListenerState(weak_from_this(), client());
}

boost::asio::awaitable<void> StatusBarManager::refreshActivityCaptureState()
{
    return refreshActivityCapture(weak_from_this(), client());
}

boost::asio::awaitable<void> StatusBarManager::refreshAmbientSuggestionState()
{
    return refreshAmbientSuggestions(weak_from_this(), client());
}

boost::asio::awaitable<void> StatusBarManager::refreshMeetingDetectionState()
{
    return refreshMeetingDetection(weak_from_this(), client());
}

void StatusBarManager::updateActivityCaptureEnabledState(bool enabled)
{
    isActivityCaptureEnabled.setAndPublish(enabled);
    if (!enabled)
        isActivityCaptureActive.setAndPublish(false);
    refreshMenuAndIcon();
}

boost::asio::awaitable<void> StatusBarManager::startVoiceModeIntegration()
{
    if (std::exchange(voiceModeIntegrationStarted_, true))
        co_return;
    const WeakManager weak = weak_from_this();
    cancellables_.push_back(VoiceModeCoordinator::shared(client_).phase.subscribe([weak](const VoiceModePhase& phase) {
        const auto self = weak.lock();
        if (!self || !self->statusBarItem.statusMenu)
            return;
        if (auto* item = self->statusBarItem.statusMenu->itemWithTag(B::voiceModeTag))
            item->isOn = checksVoiceModeItem(phase);
    }));
    auto resuming = VoiceModeCoordinator::shared(client_).resumeIfEnabledAtLaunch();
    co_await std::move(resuming);
}

bool StatusBarManager::performMenuAction(const std::string& action)
{
    using Action = void (StatusBarManager::*)();
    static const std::map<std::string, Action, std::less<>> actions{
        {"openNewSettings", &StatusBarManager::openNewSettings},
        {"openNuvloBoard", &StatusBarManager::openNuvloBoard},
        {"toggleHotkeys", &StatusBarManager::toggleHotkeys},
        {"toggleVoiceListener", &StatusBarManager::toggleVoiceListener},
        {"toggleActivityCapture", &StatusBarManager::toggleActivityCapture},
        {"toggleMeetingDetection", &StatusBarManager::toggleMeetingDetection},
        {"handleConversationAction", &StatusBarManager::handleConversationAction},
        {"toggleTranscriptionWidget", &StatusBarManager::toggleTranscriptionWidget},
        {"openTranscriptionHistory", &StatusBarManager::openTranscriptionHistory},
        {"showAudioFileUploader", &StatusBarManager::showAudioFileUploader},
        {"openAssistantSession", &StatusBarManager::openAssistantSession},
        {"openAgentTask", &StatusBarManager::openAgentTask},
        {"openAmbientSuggestions", &StatusBarManager::openAmbientSuggestions},
        {"openLiveTranscription", &StatusBarManager::openLiveTranscription},
        {"openVoiceMode", &StatusBarManager::openVoiceMode},
        {"reportProblem", &StatusBarManager::reportProblem},
        {"reportProblemOnGitHub", &StatusBarManager::reportProblemOnGitHub},
        {"quitApp", &StatusBarManager::quitApp},
    };
    const auto found = actions.find(action);
    if (found == actions.end())
        return false;
    (this->*found->second)();
    return true;
}

void StatusBarManager::spawnAction(std::string name, boost::asio::awaitable<void> (*action)(std::weak_ptr<StatusBarManager>))
{
    tasks_.spawn(std::move(name), action(weak_from_this()));
}

void StatusBarManager::openNewSettings() { settings().show(); }

void StatusBarManager::toggleHotkeys()
{
    spawnAction("toggle hot keys", [](WeakManager weak) -> boost::asio::awaitable<void> {
        if (auto self = weak.lock()) {
            self->hotkeys().toggleHotkeys();
            self->refreshMenuAndIcon();
        }
        co_return;
    });
}

void StatusBarManager::toggleVoiceListener()
{
    tasks_.spawn("toggle voice activation", chooseInTurn(weak_from_this(), client(), voiceListenerSettingsPath,
                                                          &StatusBarManager::isVoiceListenerEnabled, chooseVoiceListener));
}

void StatusBarManager::toggleActivityCapture()
{
    tasks_.spawn("toggle activity capture", chooseInTurn(weak_from_this(), client(), activityCaptureStatusPath,
                                                          &StatusBarManager::isActivityCaptureActive, chooseActivityCapture));
}

void StatusBarManager::toggleMeetingDetection()
{
    tasks_.spawn("toggle meeting detection", chooseInTurn(weak_from_this(), client(), meetingDetectionStatusPath,
                                                           &StatusBarManager::isMeetingDetectionRunning, chooseMeetingDetection));
}

void StatusBarManager::handleConversationAction()
{
    spawnAction("conversation", [](WeakManager weak) -> boost::asio::awaitable<void> {
        HotkeyService* service = nullptr;
        if (auto self = weak.lock())
            service = &self->hotkeys();
        if (!service)
            co_return;
        debugPrint("Status menu: conversation requested");
        auto handling = service->handleConversationHotkey();
        co_await std::move(handling);
        debugPrint("Status menu: conversation handled");
    });
}

void StatusBarManager::toggleTranscriptionWidget()
{
    if (transcriptionController->isWidgetOpen())
        transcriptionController->hide();
    else
        transcriptionController->show(false);
}

void StatusBarManager::openTranscriptionHistory()
{
    auto& window = settings();
    window.pendingSettingsShellNavigation = {{"tabId", "transcription"}, {"subTabId", "history"}};
    window.show();
}

void StatusBarManager::showAudioFileUploader() { windowCoordinator.showAudioFileUploader(); }

void StatusBarManager::openAssistantSession()
{
    spawnAction("writing assistant", [](WeakManager weak) -> boost::asio::awaitable<void> {
        HotkeyService* service = nullptr;
        if (auto self = weak.lock())
            service = &self->hotkeys();
        if (!service)
            co_return;
        // What the hot key's press does, with no key held down.
        auto handling = service->toggleAssistantSession();
        co_await std::move(handling);
    });
}

void StatusBarManager::openAgentTask() { windowCoordinator.showAgentTaskCaptureWidget(std::nullopt, false); }

void StatusBarManager::openAmbientSuggestions()
{
    spawnAction("proactive suggestions", [](WeakManager weak) -> boost::asio::awaitable<void> {
        if (const auto delegate = AppDelegate::current())
            delegate->showAmbientSuggestionsPanel();
        if (auto self = weak.lock()) {
            auto refreshing = self->refreshAmbientSuggestionState();
            self.reset();
            co_await std::move(refreshing);
        }
    });
}

void StatusBarManager::openLiveTranscription() { windowCoordinator.meetingSessionCoordinator()->showWebMeeting(); }

void StatusBarManager::openVoiceMode() { VoiceModeWindowController::shared(client_).show(); }

void StatusBarManager::openNuvloBoard()
{
    DevLogger::shared().info("Opening NuvloBoard from status menu", "StatusBarManager");
    windowCoordinator.openNuvloBoard();
}

void StatusBarManager::reportProblem()
{
    spawnAction("problem report", [](WeakManager weak) -> boost::asio::awaitable<void> {
        APIClient* api = nullptr;
        if (auto self = weak.lock())
            api = &self->client();
        if (!api)
            co_return;
        auto reporting = ProblemReportService::report("status_bar", std::nullopt, true, ProblemReportDestination::mail,
                                                      *api, *platform::environment().workspace);
        co_await std::move(reporting);
    });
}

void StatusBarManager::reportProblemOnGitHub()
{
    spawnAction("problem report on the tracker", [](WeakManager weak) -> boost::asio::awaitable<void> {
        APIClient* api = nullptr;
        if (auto self = weak.lock())
            api = &self->client();
        if (!api)
            co_return;
        auto reporting = ProblemReportService::report("status_bar", std::nullopt, true,
                                                      ProblemReportDestination::issueTracker, *api,
                                                      *platform::environment().workspace);
        co_await std::move(reporting);
    });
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

void StatusBarManager::disableStatusItem()
{
    if (auto item = std::exchange(statusBarItem.statusItem, nullptr)) {
        item->setMenu(nullptr);
        statusBarItem.statusMenu.reset();
        statusBarProvider_->removeStatusItem(item);
    }
}

} // namespace nuvlo
