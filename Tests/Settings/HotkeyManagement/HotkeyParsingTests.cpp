#include <gtest/gtest.h>

#include "Services/Hotkeys/HotkeyBindingShapes.h"
#include "Settings/HotkeyManagement/HotkeyAlternativeResolver.h"
#include "Settings/HotkeyManagement/HotkeyBindingParser.h"

namespace nuvlo {
namespace {

using Strings = std::vector<std::string>;

TEST(HotkeyBindingParser, DoublePressesLeadingSymbolsAndTheRestAsTheKey)
{
    struct Case {
        std::string text;
        std::string key;
        Strings modifiers;
        std::optional<std::string> doublePress;
    };
    const std::vector<Case> cases{
        {"⌃⌥B", "B", {"control", "option"}, {}},
        {"⌥Space", "Space", {"option"}, {}},
        {"⌘⌘K", "K", {"command", "command"}, {}},
        {"⌥+⌥", "", {}, "option"},
        {"⇧+⇧", "", {}, "shift"},
        {"⌥+⌘", "+⌘", {"option"}, {}},
        {"F8", "F8", {}, {}},
        {"", "", {}, {}},
    };
    for (const auto& c : cases) {
        const auto binding = HotkeyBindingParser::parse(c.text, false);
        EXPECT_EQ(binding.key, c.key) << c.text;
        EXPECT_EQ(binding.modifiers, c.modifiers) << c.text;
        EXPECT_EQ(binding.isDoublePress, c.doublePress.has_value()) << c.text;
        EXPECT_EQ(binding.doublePressKey, c.doublePress) << c.text;
        EXPECT_FALSE(binding.enabled);
        EXPECT_EQ(binding.hotkeyDescription, "");
    }
}

class HotkeyAlternativeResolverTest : public ::testing::Test {
protected:
    HotkeyAlternativeResolverTest() { system.functionKeysAreStandard = true; }

    const std::vector<HotkeyRowDefinition>& rows = HotkeyRowCatalog::rows();
    HotkeySystemState system;
};

TEST_F(HotkeyAlternativeResolverTest, TheFirstFreeCandidateOtherThanTheCurrentBinding)
{
    HotkeyAlternativeResolver::Bindings bindings{{"agent_task", combinationBinding("Space", {"option"})}};
    const auto offered = HotkeyAlternativeResolver::alternative("agent_task", bindings, rows, system);
    ASSERT_TRUE(offered);
    EXPECT_EQ(offered->displayString(), "⌥⇧␣");

    // The current binding is passed over even when written with an alias.
    bindings = {{"transcribe_audio", doublePressBinding("CTRL")}};
    EXPECT_EQ(HotkeyAlternativeResolver::alternative("transcribe_audio", bindings, rows, system)->doublePressKey, "option");
    EXPECT_FALSE(HotkeyAlternativeResolver::alternative("assistant_session", bindings, rows, system));
    bindings["capture_screen"] = combinationBinding("X", {});
    EXPECT_FALSE(HotkeyAlternativeResolver::alternative("capture_screen", bindings, rows, system));
}

TEST_F(HotkeyAlternativeResolverTest, LaterRowsAreTriedAgainstTheAlternativesAlreadyChosen)
{
    // Both rows share one candidate list: the second may not take the first's new double press.
    HotkeyAlternativeResolver::Bindings bindings{{"transcribe_audio", doublePressBinding("command")},
                                                 {"assistant_session", doublePressBinding("option")}};
    const auto chosen =
        HotkeyAlternativeResolver::alternatives({"transcribe_audio", "assistant_session"}, bindings, rows, system);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen.at("transcribe_audio").doublePressKey, "control");
    EXPECT_EQ(chosen.at("assistant_session").doublePressKey, "command");
}

} // namespace
} // namespace nuvlo
