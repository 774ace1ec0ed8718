// The status menu without a manager: its rows, the hot-key hints and the updater's rules.
#include <gtest/gtest.h>

#include "App/StatusBar/StatusBarMenuBuilder.h"
#include "App/StatusBar/StatusBarMenuHotkeyHint.h"
#include "App/StatusBar/StatusBarMenuUpdater.h"
#include "Platform/Headless/HeadlessMenu.h"
#include "Platform/Menu.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Support/EventSocketTest.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo {
namespace {

using B = StatusBarMenuBuilder;

struct HintCase {
    const char* what;
    std::string key;
    std::vector<std::string> modifiers;
    bool isDoublePress;
    std::optional<std::string> doublePressKey;
    const char* hint;
};

class StatusBarMenuHint : public testing::PlatformTest {};

TEST_F(StatusBarMenuHint, KeysAndModifiersBecomeSymbols)
{
    const std::vector<HintCase> cases{
        {"double option", "", {}, true, "option", "⌥⌥"},
        {"double command", "", {}, true, "Command", "⌘⌘"},
        {"control option b", "b", {"control", "option"}, false, std::nullopt, "⌃⌥B"},
        {"option space", "Space", {"alt"}, false, std::nullopt, "⌥␣"},
        {"F8 alone", "F8", {}, false, std::nullopt, "F8"},
        {"blanks around space", " space ", {}, false, std::nullopt, "␣"},
        {"unknown modifier adds nothing", "k", {"hyper"}, false, std::nullopt, "K"},
        {"unknown double press shows itself twice", "", {}, true, "hyper", "hyperhyper"},
        {"every known name", "x", {"cmd", "SHIFT", "ctrl", "fn", "Function"}, false, std::nullopt, "⌘⇧⌃fnfnX"},
        {"double press without its key", "j", {"shift"}, true, std::nullopt, "⇧J"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MenuItem item;
        item.title = "Open Vask (Quick Assist)";
        updateMenuItemWithHotkey(item, c.key, c.modifiers, c.isDoublePress, c.doublePressKey);
        EXPECT_EQ(item.title, std::string("Open Vask (Quick Assist)\t") + c.hint);
    }
}

TEST_F(StatusBarMenuHint, TheHintIsSmallerGreyAtARightTabStopAndReplacesAnEarlierOne)
{
    platform::MenuItem item;
    item.title = "Transcription";
    item.keyEquivalent = "t";
    updateMenuItemWithHotkey(item, "", {}, true, "option");
    updateMenuItemWithHotkey(item, "F8", {"command"}, false, std::nullopt);
    EXPECT_EQ(item.title, "Transcription\t⌘F8");
    ASSERT_TRUE(item.attributedTitle);
    const auto& title = *item.attributedTitle;
    EXPECT_EQ(title.rightTabStops, std::vector<double>{220});
    ASSERT_EQ(title.runs.size(), 2u);
    EXPECT_EQ(title.runs[0], (platform::MenuAttributedTitle::Run{"Transcription\t", 14, std::nullopt}));
    EXPECT_EQ(title.runs[1], (platform::MenuAttributedTitle::Run{"⌘F8", 12, platform::Color::system(platform::SystemColor::secondaryLabel)}));
    EXPECT_EQ(item.keyEquivalent, "");
    EXPECT_EQ(item.keyModifiers, platform::KeyModifiers::none);
}

class StatusBarMenu : public testing::EventSocketTest {
protected:
    StatusBarMenu()
    {
        hotkeys = HotkeyService::make(client(), nullptr);
        hotkeys->hotkeyBindings["transcribe_audio"] = binding("", {}, true, "command");
        hotkeys->hotkeyBindings["assistantSession"] = binding("", {}, true, "option");
        hotkeys->hotkeyBindings["agentTask"] = binding("Space", {"option"});
    }
    ~StatusBarMenu() override { hotkeys.reset(); }

    static HotkeyBinding binding(std::string key, std::vector<std::string> modifiers, bool doublePress = false,
                                 std::optional<std::string> doublePressKey = std::nullopt)
    {
        HotkeyBinding binding;
        binding.key = std::move(key);
        binding.modifiers = std::move(modifiers);
        binding.isDoublePress = doublePress;
        binding.doublePressKey = std::move(doublePressKey);
        return binding;
    }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> titles;
        for (const auto& item : menu->items())
            titles.push_back(item.isSeparator ? "-" : item.title);
        return titles;
    }
    bool shown(int tag) { return !menu->itemWithTag(tag)->isHidden; }

    std::shared_ptr<HotkeyService> hotkeys;
    std::vector<std::string> sent;
    std::shared_ptr<platform::Menu> menu;
};

TEST_F(StatusBarMenu, TheRowsComeInTheirOrderWithTheirHintsAndSendTheirActions)
{
    menu = B::buildMenu(*hotkeys, [&](const std::string& action) { sent.push_back(action); });
    EXPECT_EQ(titles(), (std::vector<std::string>{
                            "Nuvlo is still starting up. Hotkeys and voice turn on when it is ready.", "Settings", "Nuvlo Home", "-",
                            "Hotkeys", "Voice Activation (\"Hey Nuvlo\")", "Activity Capture", "Meeting/Call Detection", "-",
                            "Conversation", "Transcription\t⌘⌘", "   Transcription History", "   Transcribe Audio File",
                            "Open Vask (Quick Assist)\t⌥⌥", "Open Tesmar (Agent)\t⌥␣", "-", "Proactive Suggestions",
                            "Vuvorediz (Meeting / Call Assistant)", "Voice Mode…", "-", "Report a Problem…",
                            "Report a Problem on GitHub…", "Quit"}));
    EXPECT_FALSE(menu->itemWithTag(B::startupNoticeTag)->isEnabled);
    for (int tag : {B::activityCaptureTag, B::meetingDetectionTag, B::ambientSuggestionsTag})
        EXPECT_FALSE(shown(tag)) << tag;
    auto& headless = dynamic_cast<platform::headless::HeadlessMenu&>(*menu);
    headless.invokeItem("Transcription");
    headless.invokeItem("Open Vask (Quick Assist)");
    headless.invokeItem("Quit");
    EXPECT_EQ(sent, (std::vector<std::string>{"toggleTranscriptionWidget", "openAssistantSession", "quitApp"}));
}

TEST_F(StatusBarMenu, TheUpdaterFollowsTheBindingsAndGivesTheSameTitlesTwice)
{
    menu = B::buildMenu(*hotkeys, {});
    hotkeys->hotkeyBindings["conversation_toggle"] = binding("F8", {});
    hotkeys->hotkeyBindings.erase("agentTask");
    hotkeys->isEnabled.set(true);
    StatusBarMenuUpdater::updateMenuItems(*menu, *hotkeys, nullptr);
    const auto once = titles();
    StatusBarMenuUpdater::updateMenuItems(*menu, *hotkeys, nullptr);
    EXPECT_EQ(titles(), once);
    EXPECT_EQ(menu->itemWithTag(B::conversationTag)->title, "Conversation\tF8");
    // A binding that went away leaves its last hint.
    EXPECT_EQ(menu->itemWithTag(B::agentTaskTag)->title, "Open Tesmar (Agent)\t⌥␣");
    EXPECT_TRUE(menu->itemWithTag(B::hotkeysTag)->isOn);
    // Without a manager the feature items stay as built.
    EXPECT_FALSE(shown(B::ambientSuggestionsTag));
}

} // namespace
} // namespace nuvlo
