#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>

#include "Services/Hotkeys/HotkeyRowCatalog.h"
#include "Platform/JSON/Coding.h"
#include "Services/Hotkeys/HotkeyServiceTest.h"
#include "Services/Hotkeys/ServerHotkeySettings.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using platform::KeyCombination;
using platform::KeyModifiers;

constexpr KeyCombination optionSpace{49, KeyModifiers::option};
constexpr KeyCombination controlOptionB{11, KeyModifiers::control | KeyModifiers::option};
constexpr KeyCombination f8{100, KeyModifiers::none};

class HotkeyConfiguration : public HotkeyServiceTest {};

TEST_F(HotkeyConfiguration, TheDefaultsWithMonitoringAtStartUp)
{
    countNotifications("HotkeyStateChanged");
    auto& service = makeService();
    configure();
    EXPECT_TRUE(service.isEnabled.get());
    EXPECT_EQ(registered(), (std::vector<KeyCombination>{f8, optionSpace, controlOptionB}));
    EXPECT_EQ(service.hotkeys.size(), 3u);
    auto& detector = *service.doublePressDetector;
    EXPECT_EQ(detector.threshold(ModifierKey::command), 0.2);
    EXPECT_TRUE(detector.hasReleaseCallback(ModifierKey::command));
    EXPECT_EQ(detector.threshold(ModifierKey::option), std::nullopt);
    EXPECT_FALSE(detector.hasReleaseCallback(ModifierKey::option));
    EXPECT_TRUE(service.isTranscriptionEnabled.get());
    EXPECT_TRUE(service.isConversationEnabled.get());
    std::vector<std::string> keys;
    for (const auto& [key, binding] : service.hotkeyBindings)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"agentTask", "assistantSession", "cancel_recording", "conversation_toggle",
                                              "home_board_toggle", "transcribe_audio"}));
    EXPECT_EQ(service.hotkeyBindings.at("cancel_recording").key, "escape");
    EXPECT_EQ(notificationCount("HotkeyStateChanged"), 1);

    // A second configuration replaces the first: one registration per action.
    configure();
    EXPECT_EQ(registered().size(), 3u);
}

TEST_F(HotkeyConfiguration, WithoutMonitoringAtStartUpNothingIsRegisteredButTheStateIsPosted)
{
    countNotifications("HotkeyStateChanged");
    auto& service = makeService(false);
    configure();
    EXPECT_FALSE(service.isEnabled.get());
    EXPECT_TRUE(registered().empty());
    EXPECT_TRUE(service.hotkeyBindings.empty());
    EXPECT_FALSE(service.doublePressDetector->hasCallbacks());
    EXPECT_EQ(notificationCount("HotkeyStateChanged"), 1);
}

TEST_F(HotkeyConfiguration, AnUnreadableAnswerKeepsTheHotKeysInForce)
{
    auto& service = makeService();
    configure();
    countNotifications("HotkeyStateChanged");
    for (const auto* body : {R"({"status":"success","settings":{"transcribe_audio":{"key":"B","enabled":true,"modifiers":[]}}})",
                             "not json"}) {
        backend->script("GET", "/settings/hotkeys", {ScriptedAnswer::json(200, body)});
        configure();
        EXPECT_EQ(registered().size(), 3u) << body;
        EXPECT_EQ(service.hotkeyBindings.size(), 6u) << body;
    }
    backend->script("GET", "/settings/hotkeys", {ScriptedAnswer::json(500, "{}")});
    configure();
    EXPECT_EQ(registered().size(), 3u);
    EXPECT_EQ(notificationCount("HotkeyStateChanged"), 0);
}

TEST_F(HotkeyConfiguration, AnUnknownKeyLeavesOnlyItsActionUnregistered)
{
    auto table = json::parse(defaultHotkeySettings()).as_object();
    table["transcribe_audio"] = json::parse(R"({"key":"f13","enabled":true,"modifiers":["command"]})");
    table["agent_task"] = json::parse(R"({"key":"Space","enabled":true,"modifiers":["option"],"is_double_press":true})");
    table["assistant_session"] = json::parse(R"({"key":"","enabled":true,"modifiers":[],"is_double_press":true,"double_press_key":"fn"})");
    backend->seedSettings("/settings/hotkeys", json::write(table));
    auto& service = makeService();
    configure();
    EXPECT_FALSE(service.isTranscriptionEnabled.get());
    // A double press without its modifier is a combination.
    EXPECT_EQ(registered(), (std::vector<KeyCombination>{f8, optionSpace, controlOptionB}));
    EXPECT_FALSE(service.doublePressDetector->hasCallbacks());
    EXPECT_EQ(service.hotkeyBindings.at("transcribe_audio").key, "f13");
}

TEST_F(HotkeyConfiguration, SwitchingOffDropsEverythingAndReloadsTheBindingsForDisplay)
{
    auto& service = makeService();
    configure();
    postRecordingState(true);
    dictation->isOpen = true;
    dictation->state = ScriptedDictation::State::recording;
    postRecordingState(true);
    ASSERT_TRUE(service.escapeHotKey);
    countNotifications("HotkeyStateChanged");
    countNotifications("HotkeyBindingsChanged");

    service.toggleHotkeys();
    EXPECT_EQ(notificationCount("HotkeyStateChanged"), 1);
    EXPECT_TRUE(registered().empty());
    EXPECT_FALSE(service.escapeHotKey);
    EXPECT_FALSE(service.doublePressDetector->isActive());
    EXPECT_FALSE(service.hasGlobalKeyMonitor());
    waitFor([&] { return notificationCount("HotkeyBindingsChanged") == 1; });
    EXPECT_EQ(service.hotkeyBindings.size(), 5u);
    EXPECT_FALSE(service.hotkeyBindings.count("cancel_recording"));
    EXPECT_TRUE(registered().empty());

    // While off, recordings register no Escape; refreshing registers nothing and posts once.
    postRecordingState(true);
    EXPECT_FALSE(service.escapeHotKey);
    run(service.refreshHotkeys());
    EXPECT_EQ(notificationCount("HotkeyStateChanged"), 2);
    EXPECT_TRUE(registered().empty());
}

TEST_F(HotkeyConfiguration, RefusedInputMonitoringShowsTheAlertThatOpensThePrivacyPane)
{
    platform->keyEvents->setInputMonitoringGranted(false);
    platform->alerts->answerNextWith("Open System Settings");
    auto& service = makeService();
    env.runUntilIdle();
    EXPECT_FALSE(service.hasGlobalKeyMonitor());
    ASSERT_EQ(platform->alerts->alerts().size(), 1u);
    const auto& alert = *platform->alerts->alerts()[0];
    EXPECT_EQ(alert.messageText(), "Input Monitoring Permission Required");
    EXPECT_EQ(alert.style(), platform::AlertStyle::warning);
    ASSERT_EQ(alert.buttons().size(), 2u);
    EXPECT_EQ(alert.buttons()[1].title, "Continue Without Hotkeys");
    EXPECT_EQ(platform->workspace->openedURLs(),
              (std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent"}));

    // Registrations are made all the same.
    configure();
    EXPECT_EQ(registered().size(), 3u);
}

TEST_F(HotkeyConfiguration, TheKeyDownMonitorsSeeEveryKeystrokeAndKeepNothingOfIt)
{
    makeService();
    configure();
    const auto printedBefore = platform->processInfo->capturedOutput()->text();
    const auto logBefore = allLog().size();
    for (const auto target : {platform::headless::KeyEventTarget::otherApplication,
                              platform::headless::KeyEventTarget::thisApplication}) {
        platform::KeyEvent typed;
        typed.keyCode = 12;
        typed.characters = typed.charactersIgnoringModifiers = "qzx";
        EXPECT_EQ(platform->keyEvents->send(typed, target), typed);
        typed.type = platform::KeyEventType::keyUp;
        platform->keyEvents->send(typed, target);
    }
    env.runUntilIdle();
    EXPECT_EQ(platform->processInfo->capturedOutput()->text(), printedBefore);
    EXPECT_EQ(allLog().size(), logBefore);
}

// The hot-key switch turned off and on while the backend restarts: whenever it shows on, the
// table's combinations and its double press act, and once the backend is back it is on.
TEST_F(HotkeyConfiguration, TheSwitchShownOnDuringABackendRestartMeansTheHotKeysAct)
{
    enum class Outage { none, refused, dropped, readCut };
    std::atomic<Outage> reads{Outage::none};
    const auto table = R"({"status":"success","settings":)" + defaultHotkeySettings() + "}";
    backend->handle("GET", "/settings/hotkeys", [&](const RecordedRequest&) {
        switch (reads.load()) {
        case Outage::dropped:
            return ScriptedAnswer::dropped();
        case Outage::readCut:
            return ScriptedAnswer::hanging();
        default:
            return ScriptedAnswer::json(200, table);
        }
    });
    const std::pair<Outage, std::string_view> outages[] = {
        {Outage::refused, "connections refused"}, {Outage::dropped, "answers dropped"}, {Outage::readCut, "reads cut by the restart"}};
    // Whether the table was loaded before, and whether the switch goes off and on in one turn
    // (otherwise it goes off before the restart and on during it).
    struct Start {
        std::string_view name;
        bool loaded;
        bool offAndOnInOneTurn;
    };
    const Start starts[] = {{"off and on in one turn", true, true}, {"off, then on across the restart", true, false},
                            {"on with no table read yet", false, false}};
    for (const auto& [outage, outageName] : outages) {
        for (const auto& [startName, loaded, offAndOnInOneTurn] : starts) {
            SCOPED_TRACE(fmt::format("{}, {}", startName, outageName));
            dictation = std::make_shared<ScriptedDictation>();
            auto& service = makeService(false);
            if (loaded) {
                service.toggleHotkeys();
                waitFor([&] { return registered().size() == 3u; });
            }
            // Acts: the three combinations are registered and a double press of Command starts a dictation.
            const auto acts = [&] {
                if (registered() != (std::vector<KeyCombination>{f8, optionSpace, controlOptionB}))
                    return false;
                env.fastForwardBy(1s);
                dictation->calls.clear();
                doublePress(KeyModifiers::command, 150ms);
                modifiers(KeyModifiers::none);
                const bool started = dictation->calls == std::vector<std::string>{"start"};
                dictation->isOpen = false;
                dictation->state = ScriptedDictation::State::idle;
                return started;
            };
            const auto switchedOn = [&] { return service.isEnabled.get(); };
            if (loaded && !offAndOnInOneTurn) {
                service.toggleHotkeys();
                env.settle();
            }
            if (outage == Outage::refused) {
                backend->stopListening();
                backend->dropConnections();
            } else {
                reads = outage;
            }
            if (offAndOnInOneTurn)
                service.toggleHotkeys();
            service.toggleHotkeys();
            env.settle();
            for (int second = 0; second < 5; ++second) {
                if (switchedOn()) {
                    EXPECT_TRUE(acts()) << "shown on during the outage";
                } else {
                    EXPECT_TRUE(service.isTurningOn()) << "the choice is still pending";
                }
                env.fastForwardBy(1s);
            }
            // The backend is back; the reads still out when it went are cut.
            reads = Outage::none;
            if (outage == Outage::refused)
                backend->resumeListening();
            if (outage == Outage::readCut)
                backend->dropConnections();
            for (int second = 0; second < 40; ++second)
                env.fastForwardBy(1s);
            env.settle();
            EXPECT_TRUE(switchedOn()) << "on once the backend is back";
            EXPECT_TRUE(acts()) << "in force once the backend is back";
            hotkeyService.reset();
            env.settle();
        }
    }
}

TEST(HotkeyMatching, ReleasesMatchTheKeyAndExactlyTheFourModifiersAsWritten)
{
    const HotkeyBinding optionSpaceBinding{"Space", true, {"option"}, "", false, std::nullopt};
    struct Case {
        HotkeyBinding binding;
        std::uint16_t keyCode;
        KeyModifiers modifiers;
        bool matches;
    };
    const std::vector<Case> cases{
        {optionSpaceBinding, 49, KeyModifiers::option, true},
        {optionSpaceBinding, 49, KeyModifiers::option | KeyModifiers::capsLock | KeyModifiers::function, true},
        {optionSpaceBinding, 49, KeyModifiers::option | KeyModifiers::shift, false},
        {optionSpaceBinding, 48, KeyModifiers::option, false},
        {{"Space", true, {"Option"}, "", false, std::nullopt}, 49, KeyModifiers::option, false},
        {{"k", true, {"cmd", "ctrl"}, "", false, std::nullopt}, 40, KeyModifiers::command | KeyModifiers::control, true},
        {{"f13", true, {}, "", false, std::nullopt}, 105, KeyModifiers::none, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotkeyService::matchesBinding(c.keyCode, c.modifiers, c.binding), c.matches) << c.binding.description();
}

TEST(ServerHotkeySettingsRecord, AllEightActionsAreRequiredAndTheOpenRecordTakesAnyRows)
{
    const auto table = json::parse(defaultHotkeySettings()).as_object();
    const auto full = "{\"settings\":" + json::write(table) + "}";
    const auto settings = json::decodeJSON<ServerHotkeySettingsResponse>(full).settings;
    EXPECT_EQ(settings.agentTask.displayString(), "⌥␣");
    std::vector<std::string> written;
    const auto encoded = json::encode(settings);
    for (const auto& member : encoded.as_object())
        written.emplace_back(member.key());
    EXPECT_EQ(written, (std::vector<std::string>{"capture_screen", "transcribe_audio", "streaming_transcription",
                                                 "conversation_toggle", "insert_assistant_output", "assistant_session",
                                                 "agent_task", "home_board_toggle"}));
    for (const auto* action : {"capture_screen", "streaming_transcription", "insert_assistant_output"}) {
        auto lacking = table;
        lacking.erase(action);
        EXPECT_THROW(json::decodeJSON<ServerHotkeySettingsResponse>("{\"settings\":" + json::write(lacking) + "}"),
                     json::DecodingError)
            << action;
        EXPECT_EQ(json::decodeJSON<HotkeySettingsResponse>(R"({"status":"ok","settings":)" + json::write(lacking) + "}")
                      .settings.size(),
                  7u);
    }
    // Written back, a bare record carries its defaults and no double-press key.
    const auto bare = json::decodeJSON<HotkeyBinding>(R"({"key":"F8","enabled":true,"modifiers":[],"double_press_key":null})");
    EXPECT_EQ(json::write(json::encode(bare)), R"({"key":"F8","enabled":true,"modifiers":[],"description":"","is_double_press":false})");
}

TEST(HotkeyRowCatalogDefaults, FiveRowsAndTheirDefaults)
{
    std::vector<std::string> shown;
    for (const auto& row : HotkeyRowCatalog::rows())
        shown.push_back(row.title + " " + HotkeyRowCatalog::defaultBinding(row.id).displayString());
    EXPECT_EQ(shown, (std::vector<std::string>{"Transcribe Audio ⌘⌘", "Toggle Conversation F8", "Vask ⌥⌥", "Tesmar ⌥␣",
                                               "Open Nuvlo Home ⌃⌥B"}));
    for (const auto* id : {"Agent_Task", "capture_screen"}) {
        const auto binding = HotkeyRowCatalog::defaultBinding(id);
        EXPECT_FALSE(binding.enabled);
        EXPECT_TRUE(binding.key.empty());
    }
}

} // namespace
} // namespace nuvlo::testing
