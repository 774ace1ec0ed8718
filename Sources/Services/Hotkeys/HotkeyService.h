// The program's global hot keys: the master switch, the bindings in force, their registrations
// and double presses, the press time stamps, the shared debounce, the key monitors and the
// per-action handlers. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/HotKeys.h"
#include "Platform/KeyEvents.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Hotkeys/DoublePressDetector.h"
#include "Services/Hotkeys/HotkeyBinding.h"
#include "Services/Hotkeys/TranscriptionHotkeyControlling.h"
#include "Services/Hotkeys/TranscriptionHotkeyGestureState.h"

namespace nuvlo {

class APIClient;
class AudioCaptureService;
class HotkeyWindows;
struct ServerHotkeySettings;
class WebSocketService;

// Posted with no object and no user information.
inline constexpr std::string_view hotkeyStateChangedNotification = "HotkeyStateChanged";
inline constexpr std::string_view hotkeyBindingsChangedNotification = "HotkeyBindingsChanged";

class HotkeyService : public std::enable_shared_from_this<HotkeyService> {
public:
    static constexpr double hotkeyDebounceInterval = 0.3;
    static constexpr double transcriptionDoublePressThreshold = 0.2;

    // The process's service on the shared client, made on first use.
    static HotkeyService& shared();
    // A service of its own; the agent-task microphone is made on `agentTaskSocket` when one is given.
    static std::shared_ptr<HotkeyService> make(APIClient& apiClient, std::shared_ptr<WebSocketService> agentTaskSocket);
    ~HotkeyService();
    HotkeyService(const HotkeyService&) = delete;
    HotkeyService& operator=(const HotkeyService&) = delete;

    // The microphone service made ahead for agent-task captures; released when the hot key's
    // request to the backend fails.
    static std::shared_ptr<AudioCaptureService>& agentTaskAudioService();

    runtime::Observable<bool> isEnabled{false};
    runtime::Observable<bool> isTranscriptionEnabled{false};
    runtime::Observable<bool> isConversationEnabled{false};
    APIClient& apiClient;
    // Action key ("transcribe_audio", "conversation_toggle", "assistantSession", "agentTask",
    // "home_board_toggle") → its registered combination; dropping one unregisters it.
    std::map<std::string, std::unique_ptr<platform::HotKeyRegistration>> hotkeys;
    // Action key → the binding in force ("cancel_recording" too).
    std::map<std::string, HotkeyBinding> hotkeyBindings;
    // The last press that passed the debounce.
    std::optional<runtime::TimePoint> lastHotkeyTimestamp;
    // While true, presses of the transcription hot key only clear its gesture.
    bool isTranscriptionHotkeySuppressed = false;
    // Action key → when its held press began.
    std::map<std::string, runtime::TimePoint> hotkeyPressTimestamps;
    // The Escape key, registered while something records.
    std::unique_ptr<platform::HotKeyRegistration> escapeHotKey;
    std::shared_ptr<DoublePressDetector> doublePressDetector = DoublePressDetector::make();
    TranscriptionHotkeyGestureState transcriptionHotkeyGestureState;
    // When set, the transcription handlers drive this controller instead of the status item's.
    std::shared_ptr<TranscriptionHotkeyControlling> transcriptionControllerOverride;
    // Set by the launch sequence while it waits for the backend to configure the hot keys.
    bool isAwaitingBackendToConfigureHotkeys = false;
    bool isSuspended = false;
    // The table the end of the suspension applies: the one in force when it began, or one that
    // arrived meanwhile.
    std::map<std::string, HotkeyBinding> suspendedBindings;

    // The backend's table: row id as the backend names it → binding.
    using Rows = std::map<std::string, HotkeyBinding>;

    // A failed reload while switched on tries again after the first pause, each pause twice the
    // one before up to the longest, until a table is read.
    static constexpr runtime::Duration reloadRetryInterval = std::chrono::seconds(2);
    static constexpr runtime::Duration longestReloadRetryInterval = std::chrono::seconds(16);

    // The switch, reload and suspension. After a save, `saved` is the table just stored. Switched
    // on means the table acts: a reload that reads none leaves the last known one in force and
    // tries again until the backend answers; with no table known the switch stays off until one
    // is read (`isTurningOn`), and choosing it again meanwhile withdraws the choice.
    void toggleHotkeys();
    bool isTurningOn() const { return turningOn_; }
    boost::asio::awaitable<void> refreshHotkeys(std::optional<Rows> saved = std::nullopt);
    void suspendListeners();
    void resumeListeners();
    // The debounce shared by every press of every action.
    bool shouldHandleHotkey();
    void disableAllHotkeys();
    void setupGlobalKeyMonitor();
    void removeGlobalKeyMonitor();
    void setupKeyReleaseMonitoring();
    bool hasGlobalKeyMonitor() const { return globalKeyMonitor_.has_value(); }
    // Every enabled binding of the three held actions that the key-up matches, with a press time
    // stamp, gets its release handler, one after the other.
    boost::asio::awaitable<void> handleKeyRelease(platform::KeyEvent event);
    // Ends every hold in progress, combination or double press, as its release would; a key-up
    // that comes later finds nothing held. Done when the session goes where no key-up reaches it.
    void endHolds();

    // Loading and registering the bindings; when the load fails, `saved` (a table just stored) is
    // applied instead.
    boost::asio::awaitable<void> configureInitialHotkeys(std::optional<Rows> saved = std::nullopt);
    boost::asio::awaitable<void> refreshBindingsWithoutConfiguring();
    void configureHotkeys(const std::map<std::string, HotkeyBinding>& bindings);
    static bool matchesBinding(std::uint16_t keyCode, platform::KeyModifiers modifiers, const HotkeyBinding& binding);
    void requestInputMonitoringPermission();

    // Transcription.
    boost::asio::awaitable<void> handleTranscriptionHotkey();
    boost::asio::awaitable<void> handleTranscriptionKeyRelease(double pressDuration);
    void handleAcceptedTranscriptionDoublePress();
    void handleTranscriptionDoublePressRelease(double pressDuration);

    // Agent task.
    boost::asio::awaitable<void> handleAgentTaskHotkey();
    boost::asio::awaitable<void> handleAgentTaskKeyRelease(double pressDuration);
    boost::asio::awaitable<void> beginDefaultAgentTaskCapture();
    boost::asio::awaitable<bool> startAgentTaskCapture();
    // The backend's answer: its top-level Boolean "accepted"; true for anything else.
    static bool backendAcceptedWakeWord(std::string_view answer);

    // Recording state, Escape, conversation and board.
    void handleRecordingStateChange(const platform::Notification& notification);
    void cleanupEscapeKeyHandlers();
    boost::asio::awaitable<void> handleConversationHotkey();
    boost::asio::awaitable<void> handleHomeBoardHotkey();

    // Writing assistant.
    boost::asio::awaitable<void> handleAssistantSessionHotkey();
    // What a press does, with no key held (the status menu's entry): no release is awaited.
    boost::asio::awaitable<void> toggleAssistantSession();
    boost::asio::awaitable<void> handleAssistantSessionKeyRelease(double pressDuration);

private:
    using Weak = std::weak_ptr<HotkeyService>;
    using Action = std::function<boost::asio::awaitable<void>(std::shared_ptr<HotkeyService>)>;

    explicit HotkeyService(APIClient& apiClient);
    void setUp(std::shared_ptr<WebSocketService> agentTaskSocket);

    // The application's windows as installed; none answers as no window.
    static std::shared_ptr<HotkeyWindows> windows();
    // Starts `action` in a main-thread task of the service; nothing once the service is gone.
    void startTask(std::string name, Action action);
    static boost::asio::awaitable<void> runTask(Weak weak, Action action);

    // Configuration steps.
    void configureTranscriptionHotkey(const std::optional<HotkeyBinding>& binding);
    void configureConversationHotkey(const std::optional<HotkeyBinding>& binding);
    void configureAssistantSessionHotkey(const std::optional<HotkeyBinding>& binding);
    void configureAgentTaskHotkey(const std::optional<HotkeyBinding>& binding);
    void configureHomeBoardHotkey(const std::optional<HotkeyBinding>& binding);
    // Registers the binding's combination under `actionKey` with the handlers; false (nothing
    // registered) when its key names no key.
    bool registerCombination(const std::string& actionKey, const HotkeyBinding& binding,
                             std::function<void()> keyDown, std::function<void()> keyUp);
    // What the key-up of a held combination does with the hold, in seconds.
    using Release = std::function<void(HotkeyService&, double)>;
    // The key-up handler of a held combination: its hold, from the press time stamp, to `release`.
    std::function<void()> releaseHandler(std::string actionKey, Release release);
    // The release of the actions held as combinations; none for the others.
    static Release combinationRelease(const std::string& actionKey);
    // The action's combination is down: its press was handled and its key-up has not come.
    bool isHeld(const std::string& actionKey) const;
    // Ends every registration in `hotkeys` but a held one's, which waits in `heldRegistrations_`
    // with its key-up alone until the key comes up (unless one already waits for that hold).
    void dropRegistrations();
    // The key-down handler of an action: the debounce, then `press` in a task.
    std::function<void()> pressHandler(std::string name, Action press, std::string refusedLine);
    // The action keys' bindings of a table, whole or none.
    static std::optional<std::map<std::string, HotkeyBinding>> actionBindings(const std::string& body);
    static std::optional<std::map<std::string, HotkeyBinding>> actionBindings(const Rows& rows);
    static std::map<std::string, HotkeyBinding> actionBindings(const ServerHotkeySettings& settings);
    static boost::asio::awaitable<std::optional<std::map<std::string, HotkeyBinding>>> fetchBindings(APIClient& client);
    // A table read (or just stored) becomes the one known and, while switched on, the one in force.
    void applyBindings(std::map<std::string, HotkeyBinding> bindings);
    void reloadFailed();
    void startReloadRetry(bool immediately);
    // Reads the table (at once when `immediately`, otherwise after the first pause) until one comes
    // or `retry` is no longer the current one; holds the service weakly meanwhile.
    static boost::asio::awaitable<void> retryReload(Weak weak, APIClient& client, std::uint64_t retry, bool immediately);

    // Transcription.
    std::shared_ptr<TranscriptionHotkeyControlling> transcriptionHotkeyController() const;
    struct PushToTalk {
        bool enabled = false;
        double thresholdSeconds = 0.75;
        bool applies(double hold) const { return enabled && hold >= thresholdSeconds; }
    };
    PushToTalk transcriptionPushToTalk() const;
    // The start of a double press, holding the service and the controller weakly.
    static boost::asio::awaitable<void> startDictation(Weak weakSelf,
                                                       std::weak_ptr<TranscriptionHotkeyControlling> weakController,
                                                       TranscriptionHotkeyGestureState::GestureID id);

    // The push-to-talk preference of the agent task (or the writing assistant) in the general
    // settings; none when they cannot be read.
    boost::asio::awaitable<std::optional<PushToTalk>> generalPushToTalk(bool agentTask);

    // Recording state.
    bool dictationRecords() const;
    bool checkForActiveRecording() const;
    void handleEscapeKeyPress();

    std::optional<runtime::Subscription> globalKeyMonitor_;
    std::optional<runtime::Subscription> localKeyDownMonitor_;
    std::optional<runtime::Subscription> localKeyMonitor_;
    runtime::Subscription recordingStateObserver_;
    // By action: one per held action, the registration its key went down on.
    std::vector<std::pair<std::string, std::unique_ptr<platform::HotKeyRegistration>>> heldRegistrations_;
    runtime::Subscription sessionChanges_;
    // The last table read or stored, with its Escape row.
    std::optional<std::map<std::string, HotkeyBinding>> knownBindings_;
    // The registrations and double presses of a table act now.
    bool bindingsInForce_ = false;
    // Counts the reload retries begun; a retry goes on while it is the latest one.
    std::uint64_t reloadRetries_ = 0;
    // Switched on with no table known: on once one is read.
    bool turningOn_ = false;
    runtime::TaskScope tasks_{"HotkeyService"};
};

} // namespace nuvlo
