// Loading the bindings from the backend and registering them.
#include <algorithm>
#include <utility>

#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include "Platform/Alert.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Workspace.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Hotkeys/HotkeyBindingShapes.h"
#include "Services/Hotkeys/HotkeyClock.h"
#include "Services/Hotkeys/HotkeyKeyName.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Hotkeys/ModifierFlags.h"
#include "Services/Hotkeys/ServerHotkeySettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/Logging/DevLogger.h"
#include "Support/SystemSettingsPrivacyPane.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

const HotkeyBinding cancelRecordingBinding = combinationBinding("escape", {});

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// The double-press modifier of a binding that is one; none for a combination.
std::optional<ModifierKey> doublePressModifier(const HotkeyBinding& binding)
{
    return binding.isDoublePress && binding.doublePressKey ? modifierKeyFrom(*binding.doublePressKey) : std::nullopt;
}

std::string doublePressLine(std::string_view intro, ModifierKey key)
{
    return fmt::format("{}{}+{}", intro, symbol(key), symbol(key));
}

} // namespace

std::optional<std::map<std::string, HotkeyBinding>> HotkeyService::actionBindings(const std::string& body)
{
    try {
        return actionBindings(json::decodeJSON<ServerHotkeySettingsResponse>(body).settings);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::map<std::string, HotkeyBinding>> HotkeyService::actionBindings(const Rows& rows)
{
    try {
        return actionBindings(json::decode<ServerHotkeySettings>(json::encode(rows)));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::map<std::string, HotkeyBinding> HotkeyService::actionBindings(const ServerHotkeySettings& settings)
{
    // The actions nothing uses are dropped here.
    return std::map<std::string, HotkeyBinding>{{"transcribe_audio", settings.transcribe_audio},
                                                {"conversation_toggle", settings.conversation_toggle},
                                                {"assistantSession", settings.assistantSession},
                                                {"agentTask", settings.agentTask},
                                                {"home_board_toggle", settings.home_board_toggle}};
}

boost::asio::awaitable<std::optional<std::map<std::string, HotkeyBinding>>> HotkeyService::fetchBindings(APIClient& client)
{
    std::string body;
    try {
        body = co_await client.get("/settings/hotkeys", false);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    if (isValidUTF8(body))
        debugPrint("🔍 [DOUBLE-PRESS] Raw hotkey response from backend:", body);
    co_return actionBindings(body);
}

boost::asio::awaitable<void> HotkeyService::configureInitialHotkeys(std::optional<Rows> saved)
{
    auto fetching = fetchBindings(apiClient);
    auto bindings = co_await std::move(fetching);
    if (!bindings && saved) {
        // What was just stored is what the backend holds: it is the table in force.
        DevLogger::shared().warning("Reloading the hotkeys after a save failed; applying the saved hotkeys",
                                    "HotkeyService");
        bindings = actionBindings(*saved);
    }
    if (!bindings) {
        reloadFailed();
        co_return;
    }
    applyBindings(std::move(*bindings));
}

void HotkeyService::applyBindings(std::map<std::string, HotkeyBinding> bindings)
{
    // A table read ends any retry for one.
    ++reloadRetries_;
    bindings["cancel_recording"] = cancelRecordingBinding;
    knownBindings_ = bindings;
    const auto& agentTask = bindings.at("agentTask");
    debugPrint(fmt::format("🎤 [DOUBLE-PRESS] agentTask binding: key='{}', isDoublePress={}, doublePressKey={}",
                           agentTask.key, agentTask.isDoublePress, agentTask.doublePressKey.value_or("nil")));
    const auto behavior = apiClient.settingsCaches().cachedBehaviorSettings.get().value_or(BehaviorSettings{});
    // Switched on while no table was known: it acts now.
    if ((std::exchange(turningOn_, false) || behavior.enableMonitoringAtStartup) && !isEnabled.get())
        isEnabled.set(true);
    configureHotkeys(bindings);
    platform::environment().notifications->post(std::string(hotkeyStateChangedNotification));
}

// The backend restarting, gone or answering what is no table: the switch stays true to what acts.
void HotkeyService::reloadFailed()
{
    if (!isEnabled.get() && !turningOn_)
        return;
    if (isEnabled.get() && !bindingsInForce_) {
        if (knownBindings_) {
            configureHotkeys(*knownBindings_);
        } else {
            isEnabled.set(false);
            turningOn_ = true;
        }
        platform::environment().notifications->post(std::string(hotkeyStateChangedNotification));
    }
    startReloadRetry(false);
}

void HotkeyService::startReloadRetry(bool immediately)
{
    tasks_.spawn("hot-key reload retry", retryReload(weak_from_this(), apiClient, ++reloadRetries_, immediately));
}

boost::asio::awaitable<void> HotkeyService::retryReload(Weak weak, APIClient& client, std::uint64_t retry, bool immediately)
{
    const auto current = [&weak, retry] {
        const auto self = weak.lock();
        return self && self->reloadRetries_ == retry ? self : nullptr;
    };
    auto pause = reloadRetryInterval;
    for (bool wait = !immediately;; wait = true) {
        if (wait) {
            co_await runtime::sleepFor(pause);
            pause = std::min(pause * 2, longestReloadRetryInterval);
        }
        if (!current())
            co_return;
        auto fetching = fetchBindings(client);
        auto bindings = co_await std::move(fetching);
        const auto self = current();
        if (!self)
            co_return;
        if (bindings) {
            self->applyBindings(std::move(*bindings));
            co_return;
        }
    }
}

boost::asio::awaitable<void> HotkeyService::refreshBindingsWithoutConfiguring()
{
    auto fetching = fetchBindings(apiClient);
    auto bindings = co_await std::move(fetching);
    if (!bindings)
        co_return;
    auto known = *bindings;
    known["cancel_recording"] = cancelRecordingBinding;
    knownBindings_ = std::move(known);
    // A switch turned on again meanwhile has put its own table in force.
    if (isEnabled.get())
        co_return;
    hotkeyBindings = std::move(*bindings);
    platform::environment().notifications->post(std::string(hotkeyBindingsChangedNotification));
}

void HotkeyService::configureHotkeys(const std::map<std::string, HotkeyBinding>& bindings)
{
    debugPrint("");
    debugPrint("=== Configuring Hotkeys ===");
    debugPrint(fmt::format("isEnabled: {}", isEnabled.get()));
    if (isSuspended) {
        // A capture runs: nothing acts until it ends, and its end applies this table.
        suspendedBindings = bindings;
        return;
    }
    dropRegistrations();
    hotkeyBindings.clear();
    // A dictation gesture still in progress ends at its own release or start.
    doublePressDetector->clearAllCallbacks();
    bindingsInForce_ = isEnabled.get();
    if (!isEnabled.get()) {
        debugPrint("❌ Hotkeys are globally disabled");
        return;
    }
    auto entry = [&bindings](const std::string& key) {
        const auto found = bindings.find(key);
        return found == bindings.end() ? std::nullopt : std::optional(found->second);
    };
    configureTranscriptionHotkey(entry("transcribe_audio"));
    configureConversationHotkey(entry("conversation_toggle"));
    configureAssistantSessionHotkey(entry("assistantSession"));
    configureAgentTaskHotkey(entry("agentTask"));
    if (auto cancel = entry("cancel_recording"))
        hotkeyBindings["cancel_recording"] = *cancel;
    configureHomeBoardHotkey(entry("home_board_toggle"));
}

bool HotkeyService::isHeld(const std::string& actionKey) const
{
    return hotkeyPressTimestamps.count(actionKey) && combinationRelease(actionKey);
}

void HotkeyService::dropRegistrations()
{
    for (auto& entry : hotkeys) {
        const auto& actionKey = entry.first;
        auto& registration = entry.second;
        debugPrint("🧹 Cleaning up existing hotkey");
        registration->setKeyDownHandler({});
        // One made after the press never saw it; the one it went down on already waits.
        const bool waiting = std::ranges::any_of(heldRegistrations_, [&](const auto& held) { return held.first == actionKey; });
        if (!isHeld(actionKey) || waiting) {
            registration->setKeyUpHandler({});
            continue;
        }
        // Held now: it stays until its key comes up, and that release ends the hold.
        const auto* kept = registration.get();
        Weak weak = weak_from_this();
        registration->setKeyUpHandler([weak, kept, release = releaseHandler(actionKey, combinationRelease(actionKey))] {
            release();
            // Ended after its handler has returned.
            boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak, kept] {
                if (auto self = weak.lock())
                    std::erase_if(self->heldRegistrations_, [kept](const auto& held) { return held.second.get() == kept; });
            });
        });
        heldRegistrations_.emplace_back(actionKey, std::move(registration));
    }
    hotkeys.clear();
}

HotkeyService::Release HotkeyService::combinationRelease(const std::string& actionKey)
{
    if (actionKey == "transcribe_audio")
        return [](HotkeyService& self, double hold) {
            debugPrint(fmt::format("⏱️ Transcription hotkey held for {:.2f}s", hold));
            self.startTask("transcription release",
                           [hold](auto self) { return self->handleTranscriptionKeyRelease(hold); });
        };
    if (actionKey == "assistantSession")
        return [](HotkeyService& self, double hold) {
            self.startTask("writing assistant release",
                           [hold](auto self) { return self->handleAssistantSessionKeyRelease(hold); });
        };
    if (actionKey == "agentTask")
        return [](HotkeyService& self, double hold) {
            self.startTask("agent task release", [hold](auto self) { return self->handleAgentTaskKeyRelease(hold); });
        };
    return {};
}

bool HotkeyService::registerCombination(const std::string& actionKey, const HotkeyBinding& binding,
                                        std::function<void()> keyDown, std::function<void()> keyUp)
{
    const auto code = hotKeyCode(binding.key);
    if (!code)
        return false;
    debugPrint(fmt::format("🔑 Creating hotkey with key: {} modifiers: {}", binding.key, joined(binding.modifiers)));
    auto registration = platform::environment().hotKeys->registerHotKey({*code, modifierFlags(binding.modifiers)});
    registration->setKeyDownHandler(std::move(keyDown));
    if (keyUp)
        registration->setKeyUpHandler(std::move(keyUp));
    hotkeys[actionKey] = std::move(registration);
    return true;
}

std::function<void()> HotkeyService::pressHandler(std::string name, Action press, std::string refusedLine)
{
    Weak weak = weak_from_this();
    return [weak, name = std::move(name), press = std::move(press), refusedLine = std::move(refusedLine)] {
        auto self = weak.lock();
        if (!self) {
            debugPrint("❌ Self reference lost");
            return;
        }
        if (!self->shouldHandleHotkey()) {
            debugPrint(refusedLine);
            return;
        }
        self->startTask(name, press);
    };
}

std::function<void()> HotkeyService::releaseHandler(std::string actionKey, Release release)
{
    Weak weak = weak_from_this();
    return [weak, actionKey = std::move(actionKey), release = std::move(release)] {
        auto self = weak.lock();
        if (!self) {
            debugPrint("❌ Self reference lost on key release");
            return;
        }
        const auto pressed = self->hotkeyPressTimestamps.find(actionKey);
        if (pressed == self->hotkeyPressTimestamps.end()) {
            if (actionKey == "transcribe_audio")
                debugPrint("⚠️ No press timestamp found for transcription hotkey");
            return;
        }
        const auto hold = hotkeySeconds(hotkeyNow() - pressed->second);
        self->hotkeyPressTimestamps.erase(pressed);
        release(*self, hold);
    };
}

void HotkeyService::configureTranscriptionHotkey(const std::optional<HotkeyBinding>& binding)
{
    if (!binding)
        return;
    hotkeyBindings["transcribe_audio"] = *binding;
    debugPrint("📝 Configuring transcription hotkey: " + binding->description());
    if (!binding->enabled) {
        isTranscriptionEnabled.set(false);
        debugPrint("❌ Transcription hotkey is disabled");
        return;
    }
    Weak weak = weak_from_this();
    if (const auto modifier = doublePressModifier(*binding)) {
        debugPrint(doublePressLine("📝 Configuring transcription as double-press: ", *modifier) + " (push-to-talk)");
        doublePressDetector->registerCallback(
            *modifier, transcriptionDoublePressThreshold,
            [weak](ModifierKey) {
                auto self = weak.lock();
                if (!self)
                    return;
                if (self->isTranscriptionHotkeySuppressed || !self->shouldHandleHotkey()) {
                    if (!self->isTranscriptionHotkeySuppressed)
                        debugPrint("❌ Transcription double-press handling prevented by debounce");
                    self->transcriptionHotkeyGestureState.clearOwnedStartGesture();
                    return;
                }
                self->handleAcceptedTranscriptionDoublePress();
            },
            [weak](ModifierKey, double hold) {
                if (auto self = weak.lock())
                    self->handleTranscriptionDoublePressRelease(hold);
            });
        isTranscriptionEnabled.set(true);
        debugPrint("✅ Configured transcription hotkey (double-press with push-to-talk)");
        return;
    }
    auto keyDown = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->isTranscriptionHotkeySuppressed) {
            self->transcriptionHotkeyGestureState.clearOwnedStartGesture();
            return;
        }
        if (!self->shouldHandleHotkey()) {
            debugPrint("❌ Hotkey handling prevented by debounce");
            return;
        }
        self->startTask("transcription hot key", [](auto self) { return self->handleTranscriptionHotkey(); });
    };
    auto keyUp = releaseHandler("transcribe_audio", combinationRelease("transcribe_audio"));
    if (!registerCombination("transcribe_audio", *binding, keyDown, keyUp)) {
        isTranscriptionEnabled.set(false);
        debugPrint("❌ Invalid key for transcription hotkey: '" + binding->key + "'");
        return;
    }
    isTranscriptionEnabled.set(true);
    debugPrint("✅ Configured transcription hotkey");
}

void HotkeyService::configureConversationHotkey(const std::optional<HotkeyBinding>& binding)
{
    if (!binding)
        return;
    hotkeyBindings["conversation_toggle"] = *binding;
    if (!binding->enabled) {
        isConversationEnabled.set(false);
        return;
    }
    Action press = [](auto self) { return self->handleConversationHotkey(); };
    if (const auto modifier = doublePressModifier(*binding)) {
        debugPrint(doublePressLine("💬 Configuring conversation as double-press: ", *modifier));
        auto handler = pressHandler("conversation hot key", press, "❌ Conversation double-press handling prevented by debounce");
        doublePressDetector->registerCallback(*modifier, std::nullopt, [handler](ModifierKey) { handler(); });
        isConversationEnabled.set(true);
        return;
    }
    const bool registered = registerCombination(
        "conversation_toggle", *binding,
        pressHandler("conversation hot key", press, "❌ Conversation hotkey handling prevented by debounce"), {});
    isConversationEnabled.set(registered);
}

void HotkeyService::configureAssistantSessionHotkey(const std::optional<HotkeyBinding>& binding)
{
    if (!binding)
        return;
    hotkeyBindings["assistantSession"] = *binding;
    if (!binding->enabled)
        return;
    Action press = [](auto self) { return self->handleAssistantSessionHotkey(); };
    if (const auto modifier = doublePressModifier(*binding)) {
        auto handler = pressHandler("writing assistant hot key", press, "❌ Hotkey handling prevented by debounce");
        doublePressDetector->registerCallback(*modifier, std::nullopt, [handler](ModifierKey) { handler(); });
        return;
    }
    registerCombination("assistantSession", *binding,
                        pressHandler("writing assistant hot key", press, "❌ Hotkey handling prevented by debounce"),
                        releaseHandler("assistantSession", combinationRelease("assistantSession")));
}

void HotkeyService::configureAgentTaskHotkey(const std::optional<HotkeyBinding>& binding)
{
    if (!binding) {
        debugPrint("🎤 [DOUBLE-PRESS] configureAgentTaskHotkey: binding is nil");
        return;
    }
    hotkeyBindings["agentTask"] = *binding;
    if (!binding->enabled) {
        debugPrint("🎤 [DOUBLE-PRESS] agentTask is disabled, skipping configuration");
        return;
    }
    Action press = [](auto self) { return self->handleAgentTaskHotkey(); };
    auto handler = pressHandler("agent task hot key", press, "🎤 [DOUBLE-PRESS] ❌ Debounced - handling prevented");
    if (const auto modifier = doublePressModifier(*binding)) {
        doublePressDetector->registerCallback(*modifier, std::nullopt, [handler](ModifierKey) { handler(); });
        return;
    }
    registerCombination("agentTask", *binding, handler, releaseHandler("agentTask", combinationRelease("agentTask")));
}

void HotkeyService::configureHomeBoardHotkey(const std::optional<HotkeyBinding>& binding)
{
    if (!binding)
        return;
    hotkeyBindings["home_board_toggle"] = *binding;
    if (!binding->enabled)
        return;
    Action press = [](auto self) { return self->handleHomeBoardHotkey(); };
    auto handler = pressHandler("board hot key", press, "❌ Hotkey handling prevented by debounce");
    if (const auto modifier = doublePressModifier(*binding)) {
        debugPrint(doublePressLine("🏠 Configuring home board toggle as double-press: ", *modifier));
        doublePressDetector->registerCallback(*modifier, std::nullopt, [handler](ModifierKey) { handler(); });
        return;
    }
    registerCombination("home_board_toggle", *binding, handler, {});
}

bool HotkeyService::matchesBinding(std::uint16_t keyCode, platform::KeyModifiers modifiers, const HotkeyBinding& binding)
{
    const auto code = hotKeyCode(binding.key);
    if (!code || *code != keyCode)
        return false;
    // Names as written, lower case only.
    auto has = [&binding](std::string_view name, std::string_view alias) {
        return std::ranges::any_of(binding.modifiers, [&](const std::string& m) { return m == name || m == alias; });
    };
    const std::pair<bool, platform::KeyModifiers> required[] = {
        {has("command", "cmd"), platform::KeyModifiers::command},
        {has("option", "alt"), platform::KeyModifiers::option},
        {has("control", "ctrl"), platform::KeyModifiers::control},
        {has("shift", "shift"), platform::KeyModifiers::shift},
    };
    return std::ranges::all_of(required, [modifiers](const auto& entry) {
        return entry.first == platform::contains(modifiers, entry.second);
    });
}

void HotkeyService::requestInputMonitoringPermission()
{
    startTask("input monitoring alert", [](auto) -> boost::asio::awaitable<void> {
        auto alert = platform::environment().alerts->makeAlert();
        alert->setStyle(platform::AlertStyle::warning);
        alert->setMessageText("Input Monitoring Permission Required");
        alert->setInformativeText("Nuvlo needs Input Monitoring permission to detect global hotkeys.\n\n"
                                  "Please grant permission in:\n"
                                  "System Settings > Privacy & Security > Input Monitoring\n\n"
                                  "After granting permission, restart Nuvlo for changes to take effect.");
        const auto open = alert->addButton("Open System Settings");
        alert->addButton("Continue Without Hotkeys");
        const auto response = co_await alert->runModal();
        if (response == open)
            platform::environment().workspace->openURL(SystemSettingsPrivacyPane(SystemSettingsPrivacyPane::inputMonitoring).url());
    });
}

} // namespace nuvlo
