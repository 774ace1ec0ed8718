// The setup page's hot-key step against the stand-in's hot-key table: the rows, checks, saves of
// the whole table, clashes, switching clashing rows, the binding checks and shortcut capture.
#include <algorithm>

#include <gtest/gtest.h>

#include "App/Onboarding/SetupAssistantActionsTest.h"
#include "App/Onboarding/SetupHotkeyError.h"
#include "App/Onboarding/SetupHotkeyPayload.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/StandInBackend/DefaultHotkeySettings.h"

namespace nuvlo {
namespace {

using testing::ScriptedAnswer;

boost::json::object setupHotkeyKeys(std::string key, std::vector<std::string> modifiers)
{
    boost::json::array names(modifiers.begin(), modifiers.end());
    return {{"key", std::move(key)}, {"enabled", false}, {"modifiers", std::move(names)}};
}

class SetupAssistantHotkeyActionsTest : public testing::SetupAssistantActionsTest {
protected:
    std::vector<testing::RecordedRequest> hotkeyRequests(const std::string& method) const
    {
        std::vector<testing::RecordedRequest> found;
        for (auto& request : requestsTo("/settings/hotkeys"))
            if (request.method == method)
                found.push_back(request);
        return found;
    }
    boost::json::object table() const { return json::parse(*backend->settings("/settings/hotkeys")).as_object(); }
    // The stand-in's defaults with some rows replaced (backend JSON form).
    void storeTable(const std::map<std::string, boost::json::object>& rows)
    {
        auto defaults = json::parse(testing::defaultHotkeySettings()).as_object();
        for (const auto& [id, row] : rows)
            defaults[id] = row;
        backend->seedSettings("/settings/hotkeys", json::write(defaults));
    }
    static std::vector<std::string> rowIds(const boost::json::object& resultPayload, std::string_view key = "rows")
    {
        std::vector<std::string> ids;
        for (const auto& row : resultPayload.at(key).as_array())
            ids.emplace_back(row.at("id").as_string());
        return ids;
    }
    // A key typed into this program.
    void type(std::uint16_t keyCode, platform::KeyModifiers modifiers, std::string characters)
    {
        platform::KeyEvent event;
        event.keyCode = keyCode;
        event.modifiers = modifiers;
        event.charactersIgnoringModifiers = std::move(characters);
        platform->keyEvents->send(event, platform::headless::KeyEventTarget::thisApplication);
        env.runUntilIdle();
    }
    // The hot keys on and registered from the stand-in's table.
    void registerTable()
    {
        BehaviorSettings behavior;
        behavior.enableMonitoringAtStartup = true;
        client().settingsCaches().cachedBehaviorSettings.replace(behavior);
        run(hotkeys->configureInitialHotkeys());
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
    // Saves `key` (a function key) for the conversation row, as the page does.
    void saveConversationKey(const std::string& key, const std::string& requestId = "save")
    {
        // A function key the system also uses: the page has acknowledged that.
        act("applySetupHotkey", {{"id", "conversation_toggle"}, {"binding", setupHotkeyKeys(key, {})}, {"acknowledgeConflict", 1}},
            requestId.c_str());
    }
    // The saves' results among the results so far.
    std::vector<std::string> savedMessages(const std::vector<boost::json::object>& found, const std::string& requestId = "save")
    {
        std::vector<std::string> messages;
        for (const auto& result : found)
            if (result.at("requestId").is_string() && result.at("requestId").as_string() == requestId)
                messages.emplace_back(result.at("message").as_string());
        return messages;
    }
};

constexpr std::uint16_t setupF8Code = 100, setupF9Code = 101, setupSpaceCode = 49, setupBCode = 11;

TEST(SetupHotkeyPayload, BindingsNeedAKeyAndAModifierUnlessTheyAreFunctionKeysOrDoublePresses)
{
    using Kind = SetupHotkeyError::Kind;
    struct Case {
        HotkeyBinding binding;
        std::optional<Kind> failure;
    };
    const auto combination = [](std::string key, std::vector<std::string> modifiers) {
        return HotkeyBinding{std::move(key), true, std::move(modifiers)};
    };
    const auto doublePress = [](std::optional<std::string> modifier) { return HotkeyBinding{"x", true, {}, "", true, modifier}; };
    const std::vector<Case> cases{
        {combination("f5", {}), std::nullopt},
        {combination("F13", {}), Kind::needsModifier},
        {combination("B", {}), Kind::needsModifier},
        {combination("B", {"fn"}), Kind::needsModifier},
        {combination("B", {"CMD"}), std::nullopt},
        {combination("B", {"Shift"}), std::nullopt},
        {combination("  ", {"control"}), Kind::emptyKey},
        {doublePress("fn"), Kind::invalidDoublePress},
        {doublePress(std::nullopt), Kind::invalidDoublePress},
        {doublePress("Ctrl"), std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<Kind> failed;
        try {
            SetupHotkeyPayload::validate(c.binding);
        } catch (const SetupHotkeyError& error) {
            failed = error.kind();
        }
        EXPECT_EQ(failed, c.failure) << c.binding.description();
    }
    EXPECT_EQ(SetupHotkeyError::message(SetupHotkeyError(Kind::needsModifier)),
              "Add a modifier key such as Control or Option, so this shortcut doesn't fire while you type.");
    EXPECT_EQ(SetupHotkeyError::message(std::runtime_error("Server error (code: 500)")),
              "I couldn't read or save your hotkeys just now. You can change them in Settings, Hotkeys.");
    const auto dictionary = SetupHotkeyPayload::binding(combination("B", {"control"}));
    EXPECT_TRUE(dictionary.at("doublePressKey").is_null());
}

TEST_F(SetupAssistantHotkeyActionsTest, EvaluationListsTheFiveRowsWithTheirClashesAndAlternatives)
{
    act("evaluateSetupHotkeys");
    const auto answer = onlyResult();
    EXPECT_EQ(answer.at("message"), "Checked your hotkeys.");
    const auto& payload = answer.at("resultPayload").as_object();
    EXPECT_EQ(rowIds(payload), (std::vector<std::string>{"transcribe_audio", "conversation_toggle", "assistant_session",
                                                         "agent_task", "home_board_toggle"}));
    for (const auto& row : payload.at("rows").as_array()) {
        const auto& fields = row.as_object();
        const bool clashes = !fields.at("conflicts").as_array().empty();
        // F8 is a media key here; nothing else clashes.
        EXPECT_EQ(clashes, fields.at("id") == "conversation_toggle") << fields.at("id");
        EXPECT_EQ(fields.at("alternative").is_null(), !clashes) << fields.at("id");
    }
}

TEST_F(SetupAssistantHotkeyActionsTest, ACheckStoresNothingAClashIsReportedAndAnAcknowledgedOneSavesTheWholeTable)
{
    const auto before = table();
    act("applySetupHotkey", {{"id", "home_board_toggle"}, {"binding", setupHotkeyKeys("K", {"control", "option"})}, {"checkOnly", true}});
    auto answer = onlyResult();
    EXPECT_EQ(answer.at("message"), "Those keys are free.");
    EXPECT_EQ(answer.at("resultPayload").at("saved"), true);
    EXPECT_EQ(answer.at("resultPayload").at("rows").at(4).at("binding").at("key"), "K");
    EXPECT_TRUE(hotkeyRequests("PUT").empty());

    const auto clash = setupHotkeyKeys("B", {"control", "option"});
    act("applySetupHotkey", {{"id", "agent_task"}, {"binding", clash}, {"acknowledgeConflict", "true"}});
    answer = onlyResult();
    EXPECT_EQ(answer.at("status"), "executed");
    EXPECT_EQ(answer.at("message"), "Those keys clash with something else.");
    EXPECT_EQ(answer.at("resultPayload").at("saved"), false);
    const auto& conflicts = answer.at("resultPayload").at("conflicts").as_array();
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0].at("hotkeyId"), "agent_task");
    EXPECT_EQ(conflicts[0].at("kind"), "nuvlo_duplicate");
    EXPECT_TRUE(hotkeyRequests("PUT").empty());

    const auto refreshes = hotkeyStateChanges();
    act("applySetupHotkey", {{"id", "agent_task"}, {"binding", clash}, {"acknowledgeConflict", 1}});
    answer = onlyResult();
    EXPECT_EQ(answer.at("message"), "Saved your hotkey.");
    EXPECT_TRUE(answer.at("resultPayload").at("conflicts").as_array().empty());
    ASSERT_EQ(hotkeyRequests("PUT").size(), 1u);
    auto expected = json::decode<std::map<std::string, HotkeyBinding>>(before);
    expected["agent_task"] = HotkeyBinding{"B", true, {"control", "option"}};
    EXPECT_EQ(json::parse(hotkeyRequests("PUT")[0].body), json::encode(expected));
    EXPECT_EQ(hotkeyStateChanges(), refreshes + 1) << "the hot keys were registered again";
}

TEST_F(SetupAssistantHotkeyActionsTest, BadRequestsAndRefusedSavesGetTheirSentences)
{
    struct Case {
        std::string name;
        boost::json::object payload;
        std::string sentence;
    };
    const std::vector<Case> cases{
        {"applySetupHotkey", {{"id", "agent_task"}}, "I didn't receive the keys to save."},
        {"applySetupHotkey", {{"binding", setupHotkeyKeys("K", {"option"})}}, "I didn't receive the keys to save."},
        {"applySetupHotkey", {{"id", "agent_task"}, {"binding", {{"key", "K"}}}}, "I didn't receive the keys to save."},
        {"applySetupHotkey", {{"id", "capture_screen"}, {"binding", setupHotkeyKeys("K", {"option"})}}, "I don't recognize that hotkey."},
        {"applySetupHotkey", {{"id", "agent_task"}, {"binding", setupHotkeyKeys("F13", {})}},
         "Add a modifier key such as Control or Option, so this shortcut doesn't fire while you type."},
        {"applySetupHotkey",
         {{"id", "agent_task"}, {"binding", {{"key", ""}, {"enabled", true}, {"modifiers", boost::json::array{}},
                                             {"isDoublePress", true}, {"doublePressKey", "fn"}}}},
         "I can't use that double-press. Press a modifier key twice, such as Control."},
        {"captureSetupHotkey", {{"id", "capture_screen"}}, "I don't recognize that hotkey."},
        {"captureSetupHotkey", {}, "I don't recognize that hotkey."},
    };
    for (const auto& c : cases) {
        act(c.name, c.payload);
        EXPECT_EQ(onlyResult(), result("failed", c.sentence)) << c.name << " " << json::write(c.payload);
    }
    EXPECT_TRUE(hotkeyRequests("PUT").empty());
    EXPECT_FALSE(capture.isCapturing());

    backend->script("PUT", "/settings/hotkeys", {ScriptedAnswer::json(500, R"({"detail":"disk full"})")});
    const auto refreshes = hotkeyStateChanges();
    act("applySetupHotkey", {{"id", "agent_task"}, {"binding", setupHotkeyKeys("K", {"option"})}});
    EXPECT_EQ(onlyResult(),
              result("failed", "I couldn't read or save your hotkeys just now. You can change them in Settings, Hotkeys."));
    EXPECT_EQ(hotkeyStateChanges(), refreshes) << "no refresh after a refused save";
}

TEST_F(SetupAssistantHotkeyActionsTest, ClashingRowsMoveToAlternativesInRowOrderUnlessExcluded)
{
    const boost::json::object optionTwice{
        {"key", ""}, {"enabled", true}, {"modifiers", boost::json::array{}}, {"is_double_press", true}, {"double_press_key", "option"}};
    storeTable({{"transcribe_audio", optionTwice}});
    act("resolveSetupHotkeys", {{"excludeIds", boost::json::array{"conversation_toggle", "assistant_session"}}});
    EXPECT_EQ(onlyResult(), result("executed", "No hotkey needed changing.", {{"changes", boost::json::array{}}, {"unresolved", boost::json::array{}}}));
    EXPECT_TRUE(hotkeyRequests("PUT").empty());

    // F8 is a media key; the second double press of Option clashes with the first.
    act("resolveSetupHotkeys", {{"excludeIds", "conversation_toggle"}});
    const auto answer = onlyResult();
    EXPECT_EQ(answer.at("message"), "Switched the hotkeys that clashed.");
    const auto& payload = answer.at("resultPayload").as_object();
    EXPECT_EQ(rowIds(payload, "changes"), (std::vector<std::string>{"conversation_toggle", "assistant_session"}));
    const auto& changes = payload.at("changes").as_array();
    EXPECT_EQ(changes[0].at("reason"), "this Mac's media keys");
    EXPECT_EQ(changes[0].at("to"), boost::json::value(SetupHotkeyPayload::binding({"C", true, {"control", "option"}})));
    EXPECT_EQ(changes[1].at("from").at("doublePressKey"), "option");
    EXPECT_EQ(changes[1].at("to").at("doublePressKey"), "control") << "chosen around the first row's Option";
    EXPECT_TRUE(payload.at("unresolved").as_array().empty());
    ASSERT_EQ(hotkeyRequests("PUT").size(), 1u);
    const auto stored = table();
    EXPECT_EQ(stored.at("conversation_toggle").at("key"), "C");
    EXPECT_EQ(stored.at("assistant_session").at("double_press_key"), "control");
    EXPECT_EQ(stored.at("transcribe_audio").at("double_press_key"), "option");

    act("resolveSetupHotkeys");
    EXPECT_EQ(onlyResult().at("message"), "No hotkey needed changing.");
    EXPECT_EQ(hotkeyRequests("PUT").size(), 1u);
}

TEST_F(SetupAssistantHotkeyActionsTest, OverlappingChangesOfTwoRowsAreBothKept)
{
    for (const auto& [id, key] : {std::pair{"agent_task", "K"}, std::pair{"home_board_toggle", "J"}})
        webView->postScriptMessage("setupAssistant",
                                   {{"name", "applySetupHotkey"},
                                    {"payload", {{"id", id}, {"binding", setupHotkeyKeys(key, {"control", "option"})}}},
                                    {"requestId", id}},
                                   FileURL::fromPath(pagePath().string()), true);
    env.settle();
    const auto answers = results();
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& answer : answers)
        EXPECT_EQ(answer.at("message"), "Saved your hotkey.");
    const auto stored = table();
    EXPECT_EQ(stored.at("agent_task").at("key"), "K");
    EXPECT_EQ(stored.at("home_board_toggle").at("key"), "J");
}

TEST_F(SetupAssistantHotkeyActionsTest, ASecondCaptureEndsTheFirstAndTheTypedKeysComeBackUnsaved)
{
    act("captureSetupHotkey", {{"id", "agent_task"}}, "first");
    EXPECT_TRUE(capture.isCapturing());
    EXPECT_TRUE(results().empty());
    act("captureSetupHotkey", {{"id", "home_board_toggle"}}, "second");
    EXPECT_EQ(results(), std::vector<boost::json::object>{result("executed", "Stopped listening for keys.", {{"captured", false}}, "first")});
    type(11, platform::KeyModifiers::control | platform::KeyModifiers::option, "b");
    const auto answer = onlyResult();
    EXPECT_EQ(answer.at("requestId"), "second");
    EXPECT_EQ(answer.at("message"), "Captured those keys.");
    EXPECT_EQ(answer.at("resultPayload").at("captured"), true);
    EXPECT_EQ(answer.at("resultPayload").at("binding").at("key"), "B");
    EXPECT_FALSE(capture.isCapturing());
    EXPECT_TRUE(hotkeyRequests("PUT").empty());

    act("captureSetupHotkey", {{"id", "agent_task"}}, "third");
    act("cancelSetupHotkeyCapture", {}, nullptr);
    EXPECT_EQ(results(), std::vector<boost::json::object>{result("executed", "Stopped listening for keys.", {{"captured", false}}, "third")});
    act("cancelSetupHotkeyCapture");
    EXPECT_TRUE(results().empty());
}

TEST_F(SetupAssistantHotkeyActionsTest, AKeySavedDuringACaptureActsOnlyAfterItAndIsTheOneInForce)
{
    registerTable();
    const std::vector<std::pair<std::string, std::function<void()>>> endings{
        {"a key", [&] { type(40, platform::KeyModifiers::command, "k"); }},
        {"the page", [&] { act("cancelSetupHotkeyCapture", {}, nullptr); }},
        {"a second capture", [&] {
             act("captureSetupHotkey", {{"id", "home_board_toggle"}}, "second");
             act("cancelSetupHotkeyCapture", {}, nullptr);
         }},
    };
    for (const auto& [ending, end] : endings) {
        SCOPED_TRACE("ended by " + ending);
        act("captureSetupHotkey", {{"id", "agent_task"}}, "capture");
        ASSERT_TRUE(capture.isCapturing());
        saveConversationKey("F9");
        EXPECT_EQ(savedMessages(results()), std::vector<std::string>{"Saved your hotkey."});
        ASSERT_EQ(table().at("conversation_toggle").at("key"), "F9");
        const auto pressedBefore = hotkeys->lastHotkeyTimestamp;
        env.fastForwardBy(std::chrono::seconds(1));
        for (const auto code : {setupF8Code, setupF9Code})
            platform->hotKeys->press({code, platform::KeyModifiers::none});
        platform->hotKeys->press({setupSpaceCode, platform::KeyModifiers::option});
        env.settle();
        EXPECT_EQ(hotkeys->lastHotkeyTimestamp, pressedBefore) << "no hot key acts during the capture";

        end();
        results();
        EXPECT_FALSE(capture.isCapturing());
        EXPECT_EQ(registeredKeys(), (std::vector<std::uint16_t>{setupBCode, setupSpaceCode, setupF9Code}));
        EXPECT_EQ(hotkeys->hotkeyBindings.at("conversation_toggle").key, "F9");
        env.fastForwardBy(std::chrono::seconds(1));
        platform->hotKeys->press({setupF9Code, platform::KeyModifiers::none});
        EXPECT_NE(hotkeys->lastHotkeyTimestamp, pressedBefore) << "the saved key acts after it";

        // The next round starts from the stand-in's defaults again.
        saveConversationKey("F8");
        results();
        ASSERT_EQ(registeredKeys(), (std::vector<std::uint16_t>{setupBCode, setupSpaceCode, setupF8Code}));
        env.fastForwardBy(std::chrono::seconds(1));
    }
}

TEST_F(SetupAssistantHotkeyActionsTest, ASaveWhoseReloadFailsIsInForceAsSavedAndLogged)
{
    registerTable();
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
        // The save reads the table before it writes; the reload after the write fails.
        const auto stored = R"({"status":"success","settings":)" + *backend->settings("/settings/hotkeys") + "}";
        backend->script("GET", "/settings/hotkeys", {ScriptedAnswer::json(200, stored), answer});
        entries.clear();
        saveConversationKey(key);
        if (answer.mode == ScriptedAnswer::Mode::hang) {
            // The backend goes down while the reload waits.
            backend->stopListening();
            backend->dropConnections();
            env.settle();
            backend->resumeListening();
        }
        EXPECT_EQ(savedMessages(results()), std::vector<std::string>{"Saved your hotkey."});
        EXPECT_EQ(std::string(table().at("conversation_toggle").at("key").as_string()), key);
        EXPECT_EQ(hotkeys->hotkeyBindings.at("conversation_toggle").key, key);
        EXPECT_EQ(registeredKeys(), (std::vector<std::uint16_t>{setupBCode, setupSpaceCode, code}));
        EXPECT_TRUE(std::ranges::any_of(entries, [](const DevLogEntry& entry) {
            return entry.context == "HotkeyService" && entry.text.ends_with("a save failed; applying the saved hotkeys");
        }));
    }
}

} // namespace
} // namespace nuvlo
