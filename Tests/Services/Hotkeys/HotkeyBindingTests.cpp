#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Models/RecordCodingTesting.h"
#include "Platform/JSON/Coding.h"
#include "Services/Hotkeys/HotkeyBinding.h"

namespace nuvlo {
namespace {

using platform::KeyModifiers;

HotkeyBinding combination(std::vector<std::string> modifiers, std::string key, bool enabled = true)
{
    return {.key = std::move(key), .enabled = enabled, .modifiers = std::move(modifiers)};
}

HotkeyBinding doublePress(std::optional<std::string> key, std::vector<std::string> modifiers = {},
                          std::string mainKey = "")
{
    return {.key = std::move(mainKey),
            .enabled = true,
            .modifiers = std::move(modifiers),
            .isDoublePress = true,
            .doublePressKey = std::move(key)};
}

TEST(HotkeyBinding, DisplayStringKeepsTheStoredOrderAndUpperCasesTheKey)
{
    struct Case {
        HotkeyBinding binding;
        std::string display;
        std::string description;
    };
    const std::vector<Case> cases = {
        {combination({"shift", "cmd"}, "k"), "⇧⌘K", "shift+cmd+k (enabled)"},
        {combination({"control", "option"}, "b", false), "⌃⌥B", "control+option+b (disabled)"},
        {combination({"Option"}, "space"), "⌥␣", "Option+space (enabled)"},
        {combination({}, "SPACE"), "␣", "SPACE (enabled)"},
        {combination({}, "F8"), "F8", "F8 (enabled)"},
        {combination({}, "tab"), "TAB", "tab (enabled)"},
        {combination({"ALT", "Ctrl"}, "escape"), "⌥⌃ESCAPE", "ALT+Ctrl+escape (enabled)"},
        // An unknown modifier name is shown as stored, not lower-cased.
        {combination({"Fn", "cmd"}, "d"), "Fn⌘D", "Fn+cmd+d (enabled)"},
        {doublePress("CMD"), "⌘⌘", "⌘+⌘ (enabled)"},
        {doublePress("option"), "⌥⌥", "⌥+⌥ (enabled)"},
        {doublePress("Hyper"), "HyperHyper", "Hyper+Hyper (enabled)"},
        // A double press without its key is a combination.
        {doublePress(std::nullopt, {"command"}, "d"), "⌘D", "command+d (enabled)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.binding.displayString(), c.display) << c.display;
        EXPECT_EQ(c.binding.description(), c.description) << c.display;
    }
}

TEST(HotkeyBinding, ModifierFlagsReadNamesInAnyCaseAndIgnoreUnknownOnes)
{
    EXPECT_EQ(combination({"Fn", "CMD", "alt", "hyper"}, "a").modifierFlags(),
              KeyModifiers::function | KeyModifiers::command | KeyModifiers::option);
    EXPECT_EQ(combination({"control", "ctrl", "Shift", "option"}, "a").modifierFlags(),
              KeyModifiers::control | KeyModifiers::shift | KeyModifiers::option);
    EXPECT_EQ(combination({}, "a").modifierFlags(), KeyModifiers::none);
}

TEST(HotkeyBindingRecord, OptionalMembersTakeTheirDefaultsAndAreWrittenBack)
{
    EXPECT_EQ(testing::roundTrip<HotkeyBinding>(R"({"key":"F8","enabled":true,"modifiers":[]})"),
              R"({"key":"F8","enabled":true,"modifiers":[],"description":"","is_double_press":false})");
    EXPECT_EQ(testing::roundTrip<HotkeyBinding>(
                  R"({"key":"","enabled":true,"modifiers":[],"description":null,"is_double_press":null,"double_press_key":null,"extra":1})"),
              R"({"key":"","enabled":true,"modifiers":[],"description":"","is_double_press":false})");
    const auto binding = json::decodeJSON<HotkeyBinding>(
        R"({"key":"","enabled":false,"modifiers":["cmd"],"description":"Dictate","is_double_press":true,"double_press_key":"command"})");
    EXPECT_EQ(binding.hotkeyDescription, "Dictate");
    EXPECT_TRUE(binding.isDoublePressBinding());
    EXPECT_EQ(json::encodeJSON(binding),
              R"({"key":"","enabled":false,"modifiers":["cmd"],"description":"Dictate","is_double_press":true,"double_press_key":"command"})");
}

TEST(HotkeyBindingRecord, AMissingOrMistypedRequiredMemberFailsAtItsKey)
{
    const auto decoder = testing::RecordDecoder::of<HotkeyBinding>();
    const std::string valid = R"({"key":"B","enabled":true,"modifiers":["cmd"]})";
    EXPECT_EQ(testing::failurePath(decoder, valid), "<decoded>");
    EXPECT_EQ(testing::failurePath(decoder, R"({"key":"B","enabled":true})"), "modifiers");
    EXPECT_EQ(testing::failurePath(decoder, testing::replaced(valid, "true", "\"true\"")), "enabled");
    EXPECT_EQ(testing::failurePath(decoder, testing::replaced(valid, R"("key":"B",)")), "key");
    EXPECT_EQ(testing::failurePath(decoder, testing::replaced(valid, R"("B")", "null")), "key");
    EXPECT_EQ(testing::failurePath(decoder, testing::replaced(valid, R"("cmd")", "1")), "modifiers[0]");
}

} // namespace
} // namespace nuvlo
