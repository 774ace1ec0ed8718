#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Services/Hotkeys/HotkeyBindingShapes.h"
#include "Settings/HotkeyManagement/HotkeyConflictEvaluator.h"
#include "Settings/HotkeyManagement/SystemShortcutConflictDetector.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo {
namespace {

using Certainty = SystemShortcutConflict::Certainty;
using Bindings = std::map<std::string, HotkeyBinding>;

boost::json::object object(std::string_view text) { return json::parse(text).as_object(); }

const auto& rows = HotkeyRowCatalog::rows();

Bindings defaults()
{
    Bindings bindings;
    for (const auto& row : rows)
        bindings[row.id] = HotkeyRowCatalog::defaultBinding(row.id);
    return bindings;
}

// A symbolic shortcut entry: enabled, the given type, key code and modifier mask.
std::string entry(int keyCode, std::uint32_t mask, std::string_view type = "standard", std::string_view enabled = "true")
{
    return fmt::format(R"({{"enabled":{},"value":{{"type":"{}","parameters":[32,{},{}]}}}})", enabled, type, keyCode, mask);
}

constexpr std::uint32_t command = 0x100000, option = 0x80000, control = 0x40000, shift = 0x20000;

TEST(SystemShortcutConflictDetector, SpaceShortcutsMatchTheStoredMaskOnItsModifierBitsOnly)
{
    Bindings bindings{{"agent_task", combinationBinding("Space", {"cmd"})}};
    const auto hotKeys = object(R"({"64":)" + entry(49, command | 0x800000) + R"(,"65":)" + entry(49, option) +
                                R"(,"60":)" + entry(48, command) + R"(,"61":{"enabled":1,"value":{"parameters":[32,49]}}})");
    const auto found = SystemShortcutConflictDetector::conflicts(bindings, rows, hotKeys, std::nullopt, 14);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (SystemShortcutConflict{"agent_task", "Spotlight", Certainty::exact,
                                                "Tesmar (⌘␣) is also used by Spotlight. Choose another shortcut for it "
                                                "here, or change the macOS shortcut in System Settings, Keyboard, "
                                                "Keyboard Shortcuts."}));

    // A disabled row, a row without a binding and an unknown modifier give nothing.
    bindings["agent_task"].enabled = false;
    EXPECT_TRUE(SystemShortcutConflictDetector::conflicts(bindings, rows, hotKeys, std::nullopt, 14).empty());
    bindings["agent_task"] = combinationBinding("Space", {"command", "hyper"});
    EXPECT_TRUE(SystemShortcutConflictDetector::conflicts(bindings, rows, hotKeys, std::nullopt, 14).empty());
    EXPECT_EQ(SystemShortcutConflictDetector::bindingMask(combinationBinding("K", {"ALT", "Ctrl", "shift"})),
              option | control | shift);
}

TEST(SystemShortcutConflictDetector, TheDefaultsHaveOnePossibleSiriConflictOnFifteen)
{
    const auto found = SystemShortcutConflictDetector::conflicts(defaults(), rows, std::nullopt, std::nullopt, 15);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].hotkeyId, "transcribe_audio");
    EXPECT_EQ(found[0].source, "Siri");
    EXPECT_EQ(found[0].certainty, Certainty::possible);
    EXPECT_EQ(found[0].message,
              "Siri's keyboard shortcut is on by default on this version of macOS, and its default is pressing Command "
              "twice, which is also Transcribe Audio (⌘⌘). If Siri opens when you use this hotkey, choose another "
              "shortcut for it here, or change Siri's shortcut in System Settings, Apple Intelligence & Siri.");

    for (const int version : {14, 27})
        EXPECT_TRUE(SystemShortcutConflictDetector::conflicts(defaults(), rows, std::nullopt, std::nullopt, version).empty());
    // Siri switched off, or a stored (even disabled) shortcut of its own, ends the default rule.
    for (const auto* siri : {R"({"AssistantEnabled":false})", R"({"KeyboardShortcutSAE":{"enabled":0}})"})
        EXPECT_TRUE(SystemShortcutConflictDetector::conflicts(defaults(), rows, std::nullopt, object(siri), 15).empty()) << siri;
}

TEST(SystemShortcutConflictDetector, StoredSiriAndDictationShortcuts)
{
    // Enabled but not a standard Space combination: keys Siri's options can use.
    const auto options = object(R"({"KeyboardShortcutSAE":)" + entry(0, 0, "modifier") + "}");
    Bindings bindings{{"agent_task", combinationBinding("Space", {"option"})},
                      {"home_board_toggle", combinationBinding("Space", {"control"})}};
    auto found = SystemShortcutConflictDetector::conflicts(bindings, rows, std::nullopt, options, 15);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].certainty, Certainty::possible);
    EXPECT_TRUE(found[0].message.starts_with("Siri's keyboard shortcut is turned on, and Tesmar (⌥␣) uses keys"));

    // Both keys stored and enabled: only the first is evaluated.
    const auto exact = object(R"({"KeyboardShortcutSAE":)" + entry(49, control) + R"(,"KeyboardShortcutPreSAE":)" +
                              entry(49, option) + "}");
    found = SystemShortcutConflictDetector::conflicts(bindings, rows, std::nullopt, exact, 15);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].hotkeyId, "home_board_toggle");
    EXPECT_EQ(found[0].certainty, Certainty::exact);

    // Dictation on a modifier: a possible conflict for a double press of that modifier only.
    const Bindings presses{{"assistant_session", doublePressBinding("option")}, {"transcribe_audio", doublePressBinding("shift")}};
    const auto dictation = object(R"({"164":)" + entry(0, 0, "modifier") + "}");
    auto hotKeys = dictation;
    hotKeys["164"].as_object()["value"].as_object()["parameters"] = boost::json::array{option | 0x800000};
    found = SystemShortcutConflictDetector::conflicts(presses, rows, hotKeys, std::nullopt, 14);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].hotkeyId, "assistant_session");
    EXPECT_EQ(found[0].source, "the macOS Dictation shortcut");
}

TEST(SystemShortcutConflictDetector, ReadsTheThreeDomainsWhereABooleanCountsAsANumber)
{
    testing::PlatformTestEnvironment env;
    auto& preferences = *env.platform().systemPreferences;
    preferences.loadFixture("com.apple.symbolichotkeys", R"({"AppleSymbolicHotKeys":{"64":)" + entry(49, command, "standard", "true") + "}}");
    preferences.setValue("com.apple.assistant.support", "Assistant Enabled", false);
    const auto state = SystemShortcutConflictDetector::readSystemState();
    ASSERT_TRUE(state.symbolicHotKeys && state.siriPreferences);
    EXPECT_EQ(*state.siriPreferences, object(R"({"AssistantEnabled":false})"));
    Bindings bindings{{"agent_task", combinationBinding("Space", {"command"})}, {"transcribe_audio", doublePressBinding("command")}};
    EXPECT_EQ(SystemShortcutConflictDetector::conflicts(bindings, rows, state.symbolicHotKeys, state.siriPreferences, 15).size(), 1u);

    preferences.removeDomain("com.apple.assistant.support");
    const auto payloads = SystemShortcutConflictDetector::defaultHotkeyConflictPayloads();
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0].at("certainty"), "possible");
    EXPECT_EQ(payloads[0].at("hotkeyId"), "transcribe_audio");
}

class HotkeyConflictEvaluatorTest : public ::testing::Test {
protected:
    HotkeySystemState system;
};

TEST_F(HotkeyConflictEvaluatorTest, OfTwoEqualBindingsOnlyTheLaterRowIsWarned)
{
    auto bindings = defaults();
    bindings["conversation_toggle"] = combinationBinding("b", {"Option", "ctrl"});
    system.functionKeysAreStandard = true;
    const auto found = HotkeyConflictEvaluator::conflicts(bindings, rows, system);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], (HotkeyConflict{"home_board_toggle", HotkeyConflictKind::nuvloDuplicate, "Toggle Conversation",
                                        Certainty::exact,
                                        "Open Nuvlo Home (⌃⌥B) uses the same keys as Toggle Conversation. Only one of "
                                        "them can use these keys, so choose another shortcut for this one."}));

    // The earlier row, evaluated as a proposal, also learns of the later one.
    const auto proposed = HotkeyConflictEvaluator::conflicts("conversation_toggle", bindings["conversation_toggle"],
                                                             bindings, rows, system);
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_EQ(proposed[0].source, "Open Nuvlo Home");

    // A disabled binding is never a duplicate; double presses match by modifier, never a combination.
    bindings["home_board_toggle"].enabled = false;
    EXPECT_TRUE(HotkeyConflictEvaluator::conflicts(bindings, rows, system).empty());
    EXPECT_TRUE(HotkeyConflictEvaluator::usesSameKeys(doublePressBinding("option"), doublePressBinding("ALT")));
    EXPECT_FALSE(HotkeyConflictEvaluator::usesSameKeys(doublePressBinding("option"), combinationBinding("Space", {"option"})));
    EXPECT_FALSE(HotkeyConflictEvaluator::usesSameKeys(doublePressBinding("fn"), doublePressBinding("fn")));
}

TEST_F(HotkeyConflictEvaluatorTest, FunctionKeysAreMediaKeysUnlessTheMacSendsThemPlain)
{
    Bindings bindings{{"conversation_toggle", combinationBinding("F5", {})}};
    auto found = HotkeyConflictEvaluator::conflicts(bindings, rows, system);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].kind, HotkeyConflictKind::mediaKey);
    EXPECT_EQ(found[0].certainty, Certainty::possible);
    EXPECT_EQ(found[0].message, "On this Mac, F5 works as a media key (volume, brightness or playback) unless you hold "
                                "fn, so Toggle Conversation (F5) will not fire on its own. If your keyboard sends F-keys "
                                "as ordinary keys, you can keep it.");
    system.functionKeysAreStandard = true;
    EXPECT_TRUE(HotkeyConflictEvaluator::conflicts(bindings, rows, system).empty());
}

TEST_F(HotkeyConflictEvaluatorTest, OtherMacShortcutsByKeyCodeAndMaskSortedAndNamed)
{
    system.functionKeysAreStandard = true;
    system.symbolicHotKeys = object(R"({"120":)" + entry(18, control) + R"(,"164":)" + entry(18, control) +
                                    R"(,"28":)" + entry(18, control) + R"(,"30":{"value":{"parameters":[0,18,262144]}}})");
    Bindings bindings{{"home_board_toggle", combinationBinding("1", {"control"})},
                      {"agent_task", combinationBinding("Space", {"option"})},
                      {"transcribe_audio", combinationBinding("/", {"control"})}};
    const auto found = HotkeyConflictEvaluator::conflicts(bindings, rows, system);
    std::vector<std::string> sources;
    for (const auto& conflict : found) {
        EXPECT_EQ(conflict.hotkeyId, "home_board_toggle");
        sources.push_back(conflict.source);
    }
    EXPECT_EQ(sources, (std::vector<std::string>{"the macOS shortcut that switches to Desktop 3",
                                                 "the macOS Dictation shortcut", "the macOS screenshot shortcut"}));
}

TEST(HotkeyConflictEvaluatorState, ReadsTheFunctionKeyPreferenceAndTheVersion)
{
    testing::PlatformTestEnvironment env;
    EXPECT_FALSE(HotkeyConflictEvaluator::readSystemState().functionKeysAreStandard);
    env.platform().systemPreferences->setValue(std::string(platform::SystemPreferences::anyApplication),
                                               "com.apple.keyboard.fnState", true);
    env.platform().processInfo->setOperatingSystemVersion({14, 5, 0});
    const auto state = HotkeyConflictEvaluator::readSystemState();
    EXPECT_TRUE(state.functionKeysAreStandard);
    EXPECT_EQ(state.macOSMajorVersion, 14);
}

} // namespace
} // namespace nuvlo
