#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Services/Hotkeys/HotkeyKeyName.h"
#include "Services/Hotkeys/ModifierFlags.h"
#include "Services/Hotkeys/ModifierKey.h"

namespace nuvlo {
namespace {

using platform::KeyModifiers;

TEST(HotkeyKeyName, NamesInAnyCaseSymbolsAndSingleCharacters)
{
    const std::vector<std::pair<std::string, std::optional<std::uint16_t>>> cases{
        {"F1", 122}, {"f8", 100}, {"F12", 111}, {"Space", 49}, {"SPACE", 49}, {" ", 49}, {"enter", 36},
        {"Return", 36}, {"tab", 48}, {"Esc", 53}, {"escape", 53}, {"backspace", 51}, {"delete", 51},
        {"up", 126}, {"down", 125}, {"left", 123}, {"right", 124}, {"b", 11}, {"B", 11}, {"A", 0},
        {"Z", 6}, {"0", 29}, {"9", 25}, {"`", 50}, {"-", 27}, {"=", 24}, {"[", 33}, {"]", 30},
        {"\\", 42}, {";", 41}, {"'", 39}, {",", 43}, {".", 47}, {"/", 44},
        // What shortcut capture writes for Return, Tab, Delete, Escape and the arrows.
        {"↩", 36}, {"⇥", 48}, {"⌫", 51}, {"⎋", 53}, {"←", 123}, {"→", 124}, {"↓", 125}, {"↑", 126},
        {"f13", std::nullopt}, {"home", std::nullopt}, {"+", std::nullopt}, {"", std::nullopt},
        {"bb", std::nullopt}, {"É", std::nullopt}, {"⌘", std::nullopt}};
    for (const auto& [name, code] : cases)
        EXPECT_EQ(hotKeyCode(name), code) << name;
}

TEST(ModifierNames, ModifierKeyAndFlags)
{
    EXPECT_EQ(modifierKeyFrom("ALT"), ModifierKey::option);
    EXPECT_EQ(modifierKeyFrom("Cmd"), ModifierKey::command);
    EXPECT_EQ(modifierKeyFrom("ctrl"), ModifierKey::control);
    EXPECT_EQ(modifierKeyFrom("Shift"), ModifierKey::shift);
    EXPECT_EQ(modifierKeyFrom("fn"), std::nullopt);
    EXPECT_EQ(modifierKeyFromRawValue("command"), ModifierKey::command);
    EXPECT_EQ(modifierKeyFromRawValue("Command"), std::nullopt);
    EXPECT_EQ(modifierKeyFromRawValue("cmd"), std::nullopt);

    EXPECT_EQ(modifierFlags({"Option", "CMD", "ctrl", "shift"}),
              KeyModifiers::option | KeyModifiers::command | KeyModifiers::control | KeyModifiers::shift);
    EXPECT_EQ(modifierFlags({"Fn", "hyper"}), KeyModifiers::function);
    EXPECT_EQ(modifierFlags({}), KeyModifiers::none);
}

} // namespace
} // namespace nuvlo
