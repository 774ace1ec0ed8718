#include "Services/Hotkeys/HotkeyService.h"

#include <utility>

#include <fmt/format.h>

#include "Platform/PlatformEnvironment.h"
#include "Platform/SessionState.h"
#include "Services/APIClient/APIClient.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/AudioProcessing/AudioCaptureService/ValidationSyntheticAudioCaptureSource.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Hotkeys/HotkeyClock.h"
#include "Services/Hotkeys/HotkeyWindows.h"
#include "Support/Installed.h"
#include "Support/Logging/DebugPrint.h"

namespace nuvlo {

namespace {

constexpr std::string_view recordingStateChanged = "RecordingStateChanged";

} // namespace

HotkeyService& HotkeyService::shared()
{
    static const auto* const service = new std::shared_ptr<HotkeyService>(
        make(APIClient::shared(), WebSocketService::shared().shared_from_this()));
    return **service;
}

std::shared_ptr<HotkeyService> HotkeyService::make(APIClient& apiClient, std::shared_ptr<WebSocketService> agentTaskSocket)
{
    std::shared_ptr<HotkeyService> service(new HotkeyService(apiClient));
    service->setUp(std::move(agentTaskSocket));
    return service;
}

HotkeyService::HotkeyService(APIClient& client)
    : apiClient(client)
{
}

HotkeyService::~HotkeyService()
{
    tasks_.close();
    if (escapeHotKey) {
        escapeHotKey->setKeyDownHandler({});
        escapeHotKey->setKeyUpHandler({});
    }
}

std::shared_ptr<AudioCaptureService>& HotkeyService::agentTaskAudioService()
{
    static auto* const service = new std::shared_ptr<AudioCaptureService>();
    return *service;
}

void HotkeyService::setUp(std::shared_ptr<WebSocketService> agentTaskSocket)
{
    Weak weak = weak_from_this();
    recordingStateObserver_ = platform::environment().notifications->addObserver(
        std::string(recordingStateChanged), [weak](const platform::Notification& notification) {
            if (auto self = weak.lock())
                self->handleRecordingStateChange(notification);
        });
    setupGlobalKeyMonitor();
    setupKeyReleaseMonitoring();
    if (const auto& session = platform::environment().sessionState)
        sessionChanges_ = session->observe([weak](platform::SessionChange change) {
            if (!platform::takesTheKeyboard(change))
                return;
            if (auto self = weak.lock())
                self->endHolds();
        });
    if (!agentTaskSocket)
        return;
    startTask("agent-task microphone", [agentTaskSocket](std::shared_ptr<HotkeyService>) -> boost::asio::awaitable<void> {
        if (agentTaskAudioService())
            co_return;
        agentTaskAudioService() = AudioCaptureService::make(
            agentTaskSocket, audio::ValidationSyntheticAudioCaptureSource::configuredForCurrentRuntime(
                                 *platform::environment().fileSystem));
        // Made on this runtime's executors, it goes as the runtime ends; a later one makes its own.
        static auto* const endOfService = new runtime::Subscription();
        auto atEnd = runtime::Runtime::current().atEnd([] { agentTaskAudioService().reset(); });
        *endOfService = atEnd ? std::move(*atEnd) : runtime::Subscription();
    });
}

std::shared_ptr<HotkeyWindows> HotkeyService::windows() { return Installed<HotkeyWindows>::get(); }

void HotkeyService::startTask(std::string name, Action action)
{
    tasks_.spawn(std::move(name), runTask(weak_from_this(), std::move(action)));
}

boost::asio::awaitable<void> HotkeyService::runTask(Weak weak, Action action)
{
    auto self = weak.lock();
    if (!self)
        co_return;
    co_await action(self);
}

void HotkeyService::toggleHotkeys()
{
    // The choice ends a retry for the one before.
    ++reloadRetries_;
    if (std::exchange(turningOn_, false)) {
        removeGlobalKeyMonitor();
        platform::environment().notifications->post(std::string(hotkeyStateChangedNotification));
        return;
    }
    if (!isEnabled.get() && !knownBindings_) {
        // Nothing could act yet: the switch shows on once a table does.
        turningOn_ = true;
        setupGlobalKeyMonitor();
        startReloadRetry(true);
        platform::environment().notifications->post(std::string(hotkeyStateChangedNotification));
        return;
    }
    isEnabled.set(!isEnabled.get());
    if (isEnabled.get()) {
        setupGlobalKeyMonitor();
        // The table known acts from the choice on; the reload then brings the backend's.
        if (knownBindings_)
            configureHotkeys(*knownBindings_);
        startTask("configure hot keys", [](auto self) { return self->configureInitialHotkeys(); });
    } else {
        removeGlobalKeyMonitor();
        disableAllHotkeys();
        cleanupEscapeKeyHandlers();
        startTask("load hot keys", [](auto self) { return self->refreshBindingsWithoutConfiguring(); });
    }
    platform::environment().notifications->post(std::string(hotkeyStateChangedNotification));
}

boost::asio::awaitable<void> HotkeyService::refreshHotkeys(std::optional<Rows> saved)
{
    if (isEnabled.get())
        co_await configureInitialHotkeys(std::move(saved));
    platform::environment().notifications->post(std::string(hotkeyStateChangedNotification));
}

void HotkeyService::disableAllHotkeys()
{
    bindingsInForce_ = false;
    dropRegistrations();
    isTranscriptionEnabled.set(false);
    isConversationEnabled.set(false);
    doublePressDetector->clearAllCallbacks();
}

void HotkeyService::suspendListeners()
{
    if (isSuspended)
        return;
    isSuspended = true;
    suspendedBindings = hotkeyBindings;
    doublePressDetector->isSuspended = true;
    // The combinations stay reserved, so pressing one records it instead of running it; one held
    // since before keeps its key-up, so letting go still ends what it started.
    for (auto& [key, registration] : hotkeys) {
        registration->setKeyDownHandler({});
        if (!isHeld(key))
            registration->setKeyUpHandler({});
    }
}

void HotkeyService::resumeListeners()
{
    if (!isSuspended)
        return;
    isSuspended = false;
    if (doublePressDetector->isSuspended) {
        doublePressDetector->isSuspended = false;
        // Presses made during the capture cannot complete a double press.
        doublePressDetector->forgetPendingPresses();
    }
    if (!suspendedBindings.empty() && isEnabled.get())
        configureHotkeys(suspendedBindings);
    suspendedBindings.clear();
}

void HotkeyService::endHolds()
{
    // Copied first: a release may start what changes the table.
    std::vector<std::pair<std::string, runtime::TimePoint>> held;
    for (const auto& [actionKey, since] : hotkeyPressTimestamps)
        if (combinationRelease(actionKey))
            held.emplace_back(actionKey, since);
    for (const auto& [actionKey, since] : held) {
        hotkeyPressTimestamps.erase(actionKey);
        combinationRelease(actionKey)(*this, hotkeySeconds(hotkeyNow() - since));
    }
    // A registration kept only for its key-up has nothing left to end.
    heldRegistrations_.clear();
    doublePressDetector->endHolds();
}

bool HotkeyService::shouldHandleHotkey()
{
    const auto now = hotkeyNow();
    if (lastHotkeyTimestamp) {
        const auto elapsed = now - *lastHotkeyTimestamp;
        debugPrint(fmt::format("⏱️ Time since last hotkey press: {}s", hotkeySeconds(elapsed)));
        if (elapsed < hotkeyInterval(hotkeyDebounceInterval)) {
            debugPrint("🚫 Debouncing hotkey press (too soon after last press)");
            return false;
        }
    }
    debugPrint("✅ Hotkey press allowed");
    lastHotkeyTimestamp = now;
    return true;
}

void HotkeyService::setupGlobalKeyMonitor()
{
    auto& keyEvents = *platform::environment().keyEvents;
    // The permission shows only in whether a global monitor can be made.
    if (!keyEvents.addGlobalMonitor(platform::KeyEventType::keyDown, [](const platform::KeyEvent&) {})) {
        requestInputMonitoringPermission();
        return;
    }
    globalKeyMonitor_.reset();
    localKeyDownMonitor_.reset();
    // Combinations arrive through their registrations; these monitors look at nothing and keep
    // nothing of what is typed.
    globalKeyMonitor_ = keyEvents.addGlobalMonitor(platform::KeyEventType::keyDown, [](const platform::KeyEvent&) {});
    localKeyDownMonitor_ = keyEvents.addLocalMonitor(platform::KeyEventType::keyDown,
                                                     [](const platform::KeyEvent& event) { return std::optional(event); });
}

void HotkeyService::removeGlobalKeyMonitor()
{
    globalKeyMonitor_.reset();
    localKeyDownMonitor_.reset();
}

void HotkeyService::setupKeyReleaseMonitoring()
{
    localKeyMonitor_.reset();
    Weak weak = weak_from_this();
    localKeyMonitor_ = platform::environment().keyEvents->addLocalMonitor(
        platform::KeyEventType::keyUp, [weak](const platform::KeyEvent& event) {
            if (auto self = weak.lock())
                self->startTask("key release", [event](auto self) { return self->handleKeyRelease(event); });
            return std::optional(event);
        });
}

boost::asio::awaitable<void> HotkeyService::handleKeyRelease(platform::KeyEvent event)
{
    using Release = boost::asio::awaitable<void> (HotkeyService::*)(double);
    const std::pair<std::string_view, Release> actions[] = {
        {"transcribe_audio", &HotkeyService::handleTranscriptionKeyRelease},
        {"agentTask", &HotkeyService::handleAgentTaskKeyRelease},
        {"assistantSession", &HotkeyService::handleAssistantSessionKeyRelease},
    };
    for (const auto& [actionKey, release] : actions) {
        const auto binding = hotkeyBindings.find(std::string(actionKey));
        if (binding == hotkeyBindings.end() || !binding->second.enabled ||
            !matchesBinding(event.keyCode, event.modifiers, binding->second))
            continue;
        const auto pressed = hotkeyPressTimestamps.find(std::string(actionKey));
        if (pressed == hotkeyPressTimestamps.end())
            continue;
        const auto hold = hotkeySeconds(hotkeyNow() - pressed->second);
        hotkeyPressTimestamps.erase(pressed);
        co_await (this->*release)(hold);
    }
}

} // namespace nuvlo
