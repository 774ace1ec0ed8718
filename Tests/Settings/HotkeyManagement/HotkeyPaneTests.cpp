// The hot-key pane of the settings window against the stand-in: the rows with their system
// conflicts, recording a shortcut, saving the whole table one save at a time, and the monitoring
// switch. The test plays the settings page and the user's keys.
#include <algorithm>

#include <gtest/gtest.h>

#include "Settings/SettingsShellTest.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"
#include "Settings/HotkeyManagement/HotkeySettingsPane.h"
#include "Support/StandInBackend/DefaultBehaviorSettings.h"
#include "Support/StandInBackend/DefaultHotkeySettings.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using platform::KeyModifiers;

constexpr std::string_view bridge = "nuvloHotkeySettingsBridge";
constexpr std::string_view page = "nuvloHotkeySettings";

// No home-board row; the agent-task row carries a description.
constexpr std::string_view storedTable =
    R"({"capture_screen":{"key":"","enabled":false,"modifiers":[]},)"
    R"("transcribe_audio":{"key":"","enabled":true,"modifiers":[],"is_double_press":true,"double_press_key":"command"},)"
    R"("conversation_toggle":{"key":"F8","enabled":true,"modifiers":[]},)"
    R"("assistant_session":{"key":"","enabled":true,"modifiers":[],"is_double_press":true,"double_press_key":"option"},)"
    R"("agent_task":{"key":"Space","enabled":true,"modifiers":["option"],"description":"Start a task"}})";

boost::json::object object(std::string_view text) { return json::parse(text).as_object(); }

class HotkeyPane : public SettingsShellTest {
protected:
    HotkeyPane()
    {
        backend->seedSettings("/settings/hotkeys", std::string(storedTable));
        backend->seedSettings("/settings/behavior", defaultBehaviorSettings());
        hotkeys = HotkeyService::make(client(), nullptr);
        recording = std::make_unique<HotkeyRecordingCapture>([this]() -> HotkeyService& { return *hotkeys; });
        shell().pane<HotkeySettingsPane>().hotkeyServiceOverride = hotkeys;
        shell().pane<HotkeySettingsPane>().hotkeyRecordingOverride = recording.get();
        shell().show();
    }
    ~HotkeyPane() override
    {
        drive();
        shell().pane<HotkeySettingsPane>().hotkeyRecordingOverride = nullptr;
    }

    std::vector<boost::json::object> loaded()
    {
        ready(bridge);
        drive();
        return takeEvents(page);
    }
    void save(std::string requestId, std::string id, boost::json::object binding)
    {
        post(bridge, {{"type", "saveBinding"}, {"requestId", std::move(requestId)}, {"id", std::move(id)}, {"binding", std::move(binding)}});
    }
    // The PUT requests to `path`, in order.
    std::vector<RecordedRequest> writes(const std::string& path) const
    {
        std::vector<RecordedRequest> puts;
        for (auto& request : requestsTo(path))
            if (request.method == "PUT")
                puts.push_back(std::move(request));
        return puts;
    }
    // The backend's table now.
    boost::json::object storedHotkeys() const { return object(*backend->settings("/settings/hotkeys")); }

    static boost::json::object result(std::string requestId, std::optional<std::string> message = std::nullopt)
    {
        boost::json::object event{{"type", "intentResult"}, {"requestId", std::move(requestId)},
                                  {"status", message ? "error" : "success"}};
        if (message)
            event["message"] = *message;
        return event;
    }

    // The stand-in's full table, the hot keys registered from it and the page loaded.
    void registerDefaults()
    {
        backend->seedSettings("/settings/hotkeys", defaultHotkeySettings());
        BehaviorSettings behavior;
        behavior.enableMonitoringAtStartup = true;
        client().settingsCaches().cachedBehaviorSettings.replace(behavior);
        run(hotkeys->configureInitialHotkeys());
        loaded();
    }
    // The registered combinations, by key code.
    std::vector<std::uint16_t> registeredKeys() const
    {
        std::vector<std::uint16_t> codes;
        for (const auto& combination : platform->hotKeys->registered())
            codes.push_back(combination.keyCode);
        std::ranges::sort(codes);
        return codes;
    }
    // The conversation row's key in the last snapshot the page got.
    static std::string shownConversationKey(const std::vector<boost::json::object>& events)
    {
        for (auto event = events.rbegin(); event != events.rend(); ++event)
            if (event->at("type") == "snapshot")
                return std::string(event->at("rows").at(1).at("binding").at("key").as_string());
        return {};
    }

    std::shared_ptr<HotkeyService> hotkeys;
    std::unique_ptr<HotkeyRecordingCapture> recording;
};

constexpr std::uint16_t paneF8Code = 100, paneF9Code = 101, paneSpaceCode = 49, paneBCode = 11;

TEST_F(HotkeyPane, TheReadyPageGetsTheFiveRowsWithDefaultsForMissingOnesAndTheSystemConflicts)
{
    const auto events = loaded();
    ASSERT_EQ(events.size(), 1u);
    const auto& init = events[0];
    EXPECT_EQ(init.at("type"), "init");
    EXPECT_EQ(init.at("protocolVersion"), 1);
    EXPECT_EQ(init.at("enableMonitoringAtStartup"), false);
    const auto& rows = init.at("rows").as_array();
    ASSERT_EQ(rows.size(), 5u);
    std::vector<std::string> ids;
    for (const auto& row : rows)
        ids.emplace_back(row.at("id").as_string());
    EXPECT_EQ(ids, (std::vector<std::string>{"transcribe_audio", "conversation_toggle", "assistant_session", "agent_task",
                                             "home_board_toggle"}));
    EXPECT_EQ(rows[3], object(R"({"id":"agent_task","title":"Tesmar","subtitle":"Agent","binding":{"key":"Space",)"
                              R"("enabled":true,"modifiers":["option"],"isDoublePress":false,"doublePressKey":null}})"));
    EXPECT_EQ(rows[0].at("subtitle"), nullptr);
    EXPECT_EQ(rows[0].at("binding").at("doublePressKey"), "command");
    // The backend has no home-board row: its default is shown.
    EXPECT_EQ(rows[4].at("binding"), object(R"({"key":"B","enabled":true,"modifiers":["control","option"],)"
                                            R"("isDoublePress":false,"doublePressKey":null})"));
    const auto& conflicts = init.at("systemConflicts").as_array();
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].at("hotkeyId"), "transcribe_audio");
    EXPECT_EQ(conflicts[0].at("source"), "Siri");
    EXPECT_EQ(conflicts[0].at("certainty"), "possible");
}

TEST_F(HotkeyPane, MalformedOrForeignMessagesGetNothing)
{
    loaded();
    post(bridge, {{"type", "reactReady"}, {"protocolVersion", 2}});
    post(bridge, {{"type", "reactReady"}});
    post(bridge, {{"type", "toggleEnableMonitoring"}, {"requestId", "r1"}, {"enabled", "true"}});
    post(bridge, {{"type", "saveBinding"}, {"requestId", "r2"}, {"id", "agent_task"}, {"binding", object(R"({"key":"K"})")}});
    post(bridge, {{"type", "startCapture"}});
    EXPECT_TRUE(webView()->postScriptMessage(std::string(bridge), {{"type", "reactReady"}, {"protocolVersion", 1}},
                                             pageURL(), false));
    drive();
    EXPECT_TRUE(takeEvents(page).empty());
    EXPECT_EQ(requestsTo("/settings/behavior").size(), 1u) << "only the first load read it";
}

TEST_F(HotkeyPane, ASaveWritesTheWholeTableKeepingOtherIdsAndTheDescription)
{
    loaded();
    // A binding without the double-press keys is a combination.
    save("r1", "agent_task", object(R"({"key":"K","enabled":1,"modifiers":["command","shift"]})"));
    drive();

    const auto written = writes("/settings/hotkeys");
    ASSERT_EQ(written.size(), 1u);
    auto expected = object(storedTable);
    expected["agent_task"] = object(
        R"({"key":"K","enabled":true,"modifiers":["command","shift"],"description":"Start a task","is_double_press":false})");
    for (auto& [id, binding] : expected) {
        binding.as_object().emplace("description", "");
        binding.as_object().emplace("is_double_press", false);
    }
    EXPECT_EQ(object(written[0].body), expected);
    EXPECT_EQ(storedHotkeys(), expected);

    const auto events = takeEvents(page);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], result("r1"));
    EXPECT_FALSE(events[0].contains("message"));
    EXPECT_EQ(events[1].at("type"), "snapshot");
    EXPECT_FALSE(events[1].contains("protocolVersion"));
    EXPECT_EQ(events[1].at("rows").at(3).at("binding"),
              object(R"({"key":"K","enabled":true,"modifiers":["command","shift"],"isDoublePress":false,"doublePressKey":null})"));
}

TEST_F(HotkeyPane, SavesThatCannotBeMadeAreAnsweredWithTheirReason)
{
    const auto binding = object(R"({"key":"K","enabled":true,"modifiers":["command"]})");
    save("early", "agent_task", binding);
    EXPECT_EQ(takeEvents(page), (std::vector<boost::json::object>{result("early", "Hotkeys have not finished loading.")}));

    loaded();
    save("hidden", "capture_screen", binding);
    save("missing", "home_board_toggle", binding);
    EXPECT_EQ(takeEvents(page), (std::vector<boost::json::object>{result("hidden", "Hotkeys have not finished loading."),
                                                                  result("missing", "The selected hotkey is unavailable.")}));

    backend->script("PUT", "/settings/hotkeys", {ScriptedAnswer::json(500, "{}"), ScriptedAnswer::json(200, "{}")});
    save("refused", "agent_task", binding);
    drive();
    EXPECT_EQ(takeEvents(page), (std::vector<boost::json::object>{result("refused", "Failed to save hotkey.")}));
    // Nothing of the refused save was kept: the next one writes the old binding back.
    save("next", "conversation_toggle", object(R"({"key":"F9","enabled":true,"modifiers":[]})"));
    drive();
    const auto puts = writes("/settings/hotkeys");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(object(puts.back().body).at("agent_task").at("key"), "Space");
}

TEST_F(HotkeyPane, TwoSavesSentTogetherBothReachTheBackend)
{
    loaded();
    save("r1", "agent_task", object(R"({"key":"K","enabled":true,"modifiers":["command"]})"));
    save("r2", "conversation_toggle", object(R"({"key":"F9","enabled":false,"modifiers":[]})"));
    drive();
    const auto stored = storedHotkeys();
    EXPECT_EQ(stored.at("agent_task").at("key"), "K");
    EXPECT_EQ(stored.at("conversation_toggle").at("key"), "F9");
    EXPECT_EQ(stored.at("conversation_toggle").at("enabled"), false);
    auto events = takeEvents(page);
    std::vector<boost::json::object> results;
    std::copy_if(events.begin(), events.end(), std::back_inserter(results),
                 [](const auto& event) { return event.at("type") == "intentResult"; });
    EXPECT_EQ(results, (std::vector<boost::json::object>{result("r1"), result("r2")}));
    EXPECT_EQ(events.back().at("rows").at(1).at("binding").at("key"), "F9");
    EXPECT_EQ(events.back().at("rows").at(3).at("binding").at("key"), "K");
}

TEST_F(HotkeyPane, TheMonitoringSwitchFollowsWhatTheBackendStored)
{
    loaded();
    backend->script("PUT", "/settings/behavior",
                    {ScriptedAnswer::json(200, R"({"status":"success","updated_settings":{"enable_monitoring_at_startup":false,"hold_duration":0.8}})"),
                     ScriptedAnswer::json(500, "{}")});
    post(bridge, {{"type", "toggleEnableMonitoring"}, {"requestId", "m1"}, {"enabled", 1}});
    drive();
    const auto puts = writes("/settings/behavior");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].body, R"({"enable_monitoring_at_startup":true})");
    EXPECT_EQ(takeEvents(page), (std::vector<boost::json::object>{result("m1")}));
    const auto cached = client().settingsCaches().cachedBehaviorSettings.get();
    ASSERT_TRUE(cached);
    EXPECT_FALSE(cached->enableMonitoringAtStartup);
    EXPECT_EQ(cached->holdDuration, 0.8);

    post(bridge, {{"type", "toggleEnableMonitoring"}, {"requestId", "m2"}, {"enabled", true}});
    drive();
    EXPECT_EQ(takeEvents(page), (std::vector<boost::json::object>{result("m2", "Failed to update monitoring setting.")}));
}

TEST_F(HotkeyPane, RecordingAShortcutAnswersWithTheParsedBindingOrACancel)
{
    post(bridge, {{"type", "startCapture"}, {"id", "agent_task"}});
    EXPECT_EQ(takeEvents(page), (std::vector<boost::json::object>{{{"type", "captureCanceled"}, {"id", "agent_task"}}}))
        << "nothing loaded yet";
    loaded();
    post(bridge, {{"type", "startCapture"}, {"id", "capture_screen"}});
    EXPECT_EQ(takeEvents(page), (std::vector<boost::json::object>{{{"type", "captureCanceled"}, {"id", "capture_screen"}}}));

    post(bridge, {{"type", "startCapture"}, {"id", "home_board_toggle"}});
    ASSERT_TRUE(recording->isCapturing());
    EXPECT_TRUE(hotkeys->isSuspended);
    platform::KeyEvent key;
    key.keyCode = 11;
    key.modifiers = KeyModifiers::control | KeyModifiers::option;
    key.charactersIgnoringModifiers = "b";
    EXPECT_FALSE(platform->keyEvents->send(key, platform::headless::KeyEventTarget::thisApplication));
    drive();
    EXPECT_EQ(takeEvents(page), (std::vector<boost::json::object>{object(
                                    R"({"type":"captured","id":"home_board_toggle","binding":{"key":"B","enabled":true,)"
                                    R"("modifiers":["control","option"],"isDoublePress":false,"doublePressKey":null}})")}));
    EXPECT_FALSE(hotkeys->isSuspended);

    post(bridge, {{"type", "startCapture"}, {"id", "agent_task"}});
    post(bridge, {{"type", "cancelCapture"}, {"id", "ignored"}});
    EXPECT_EQ(takeEvents(page), (std::vector<boost::json::object>{{{"type", "captureCanceled"}, {"id", "agent_task"}}}));
    EXPECT_FALSE(recording->isCapturing());
    EXPECT_EQ(requestsTo("/settings/hotkeys").size(), 1u) << "recording stores nothing";
}

TEST_F(HotkeyPane, AFailedBehaviourLoadReportsButKeepsTheTableForSaves)
{
    backend->script("GET", "/settings/behavior", {ScriptedAnswer::json(500, "{}")});
    EXPECT_EQ(loaded(), (std::vector<boost::json::object>{{{"type", "loadError"}, {"message", "Failed to load hotkey settings."}}}));
    save("r1", "agent_task", object(R"({"key":"K","enabled":true,"modifiers":["command"]})"));
    drive();
    EXPECT_EQ(storedHotkeys().at("agent_task").at("key"), "K");
    EXPECT_EQ(storedHotkeys().at("agent_task").at("description"), "Start a task");
    // The refresh after the save fails as well, silently.
    EXPECT_EQ(takeEvents(page), (std::vector<boost::json::object>{result("r1")}));
}

TEST_F(HotkeyPane, ATableSavedDuringACaptureActsOnlyAfterItAndIsTheOneInForce)
{
    registerDefaults();
    platform::KeyEvent typed;
    typed.keyCode = 40;
    typed.modifiers = KeyModifiers::command;
    typed.charactersIgnoringModifiers = "k";
    const std::vector<std::pair<std::string, std::function<void()>>> endings{
        {"a key", [&] { platform->keyEvents->send(typed, platform::headless::KeyEventTarget::thisApplication); }},
        {"the page", [&] { post(bridge, {{"type", "cancelCapture"}, {"id", "agent_task"}}); }},
        {"a key after a second capture", [&] {
             post(bridge, {{"type", "startCapture"}, {"id", "home_board_toggle"}});
             platform->keyEvents->send(typed, platform::headless::KeyEventTarget::thisApplication);
         }},
    };
    for (const auto& [ending, end] : endings) {
        SCOPED_TRACE("ended by " + ending);
        post(bridge, {{"type", "startCapture"}, {"id", "agent_task"}});
        ASSERT_TRUE(recording->isCapturing());
        save("r", "conversation_toggle", object(R"({"key":"F9","enabled":true,"modifiers":[]})"));
        drive();
        ASSERT_EQ(storedHotkeys().at("conversation_toggle").at("key"), "F9");
        const auto pressedBefore = hotkeys->lastHotkeyTimestamp;
        env.fastForwardBy(1s);
        for (const auto code : {paneF8Code, paneF9Code, paneSpaceCode})
            platform->hotKeys->press({code, KeyModifiers::none});
        platform->hotKeys->press({paneSpaceCode, KeyModifiers::option});
        drive();
        EXPECT_EQ(hotkeys->lastHotkeyTimestamp, pressedBefore) << "no hot key acts during the capture";

        end();
        drive();
        EXPECT_FALSE(recording->isCapturing());
        EXPECT_EQ(registeredKeys(), (std::vector<std::uint16_t>{paneBCode, paneSpaceCode, paneF9Code}));
        EXPECT_EQ(hotkeys->hotkeyBindings.at("conversation_toggle").key, "F9");
        EXPECT_EQ(shownConversationKey(takeEvents(page)), "F9");
        env.fastForwardBy(1s);
        platform->hotKeys->press({paneF9Code, KeyModifiers::none});
        EXPECT_NE(hotkeys->lastHotkeyTimestamp, pressedBefore) << "the saved key acts after it";

        // The next round starts from the stand-in's defaults again.
        save("back", "conversation_toggle", object(R"({"key":"F8","enabled":true,"modifiers":[]})"));
        drive();
        takeEvents(page);
        ASSERT_EQ(registeredKeys(), (std::vector<std::uint16_t>{paneBCode, paneSpaceCode, paneF8Code}));
        env.fastForwardBy(1s);
    }
}

TEST_F(HotkeyPane, ASaveWhoseReloadFailsIsInForceAsSaved)
{
    registerDefaults();
    struct Reload {
        std::string name;
        ScriptedAnswer answer;
        std::string key;  // each saves a key of its own
        std::uint16_t code;
    };
    const std::vector<Reload> reloads{
        {"503", ScriptedAnswer::json(503, R"({"detail":"restarting"})"), "F9", 101},
        {"dropped", ScriptedAnswer::dropped(), "F7", 98},
        {"a restart between the write and the read", ScriptedAnswer::hanging(), "F6", 97},
    };
    for (const auto& [reload, answer, key, code] : reloads) {
        SCOPED_TRACE(reload);
        backend->script("GET", "/settings/hotkeys", {answer});
        const auto readsBefore = requestsTo("/settings/hotkeys").size();
        save("r", "conversation_toggle", object(R"({"key":")" + key + R"(","enabled":true,"modifiers":[]})"));
        if (answer.mode == ScriptedAnswer::Mode::hang) {
            // The backend goes down as the read is sent.
            ASSERT_TRUE(env.runUntil([&] { return requestsTo("/settings/hotkeys").size() > readsBefore + 1; }));
            backend->stopListening();
            backend->dropConnections();
        }
        drive();
        backend->resumeListening();
        const auto events = takeEvents(page);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0], result("r"));
        EXPECT_EQ(std::string(storedHotkeys().at("conversation_toggle").at("key").as_string()), key);
        EXPECT_EQ(hotkeys->hotkeyBindings.at("conversation_toggle").key, key);
        EXPECT_EQ(registeredKeys(),
                  (std::vector<std::uint16_t>{paneBCode, paneSpaceCode, code}));
    }
}

} // namespace
} // namespace nuvlo::testing
