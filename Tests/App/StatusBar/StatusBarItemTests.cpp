// The status icon: its name from the three pieces of state, the announcement of every update, and
// where its image comes from, with the text that stands in when there is none.
#include <fstream>

#include <gtest/gtest.h>

#include "App/StatusBar/StatusBarItem.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Headless/HeadlessBundle.h"
#include "Platform/Headless/HeadlessProcessInfo.h"
#include "Platform/Headless/HeadlessStatusBar.h"
#include "Platform/NotificationCenter.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Support/EventSocketTest.h"

namespace nuvlo {
namespace {

class StatusBarIcon : public testing::EventSocketTest {
protected:
    StatusBarIcon()
    {
        hotkeys = HotkeyService::make(client(), nullptr);
        announcements = platform::environment().notifications->addObserver(
            StatusBarItem::iconDidChangeNotification,
            [this](const platform::Notification& notification) { announced.push_back(std::string(notification.userInfo.at("iconName").as_string())); });
    }
    ~StatusBarIcon() override
    {
        manager.reset();
        hotkeys.reset();
    }
    StatusBarItem& open()
    {
        manager = StatusBarManager::make(platform->statusBar, &client(), hotkeys.get());
        env.runUntilIdle();
        return manager->statusBarItem;
    }
    platform::headless::HeadlessStatusItemButton& button()
    {
        return *std::static_pointer_cast<platform::headless::HeadlessStatusItem>(platform->statusBar->items().at(0))->headlessButton();
    }
    // A bundle whose resources hold no icon, and a working directory of the test's own.
    void withoutBundledIcons()
    {
        platform->mainBundle->setResourcePath(home.path() / "EmptyResources");
        platform->processInfo->setCurrentDirectory(home.path() / "work");
    }
    static std::string onePixelPNG()
    {
        return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
                           "c\xf8\xff\xff?\0\x05\xfe\x02\xfe\xa7\x35\x81\x84\0\0\0\0IEND\xae\x42\x60\x82",
                           67);
    }

    std::shared_ptr<HotkeyService> hotkeys;
    std::shared_ptr<StatusBarManager> manager;
    std::vector<std::string> announced;
    runtime::Subscription announcements;
};

TEST_F(StatusBarIcon, TheNameFollowsRecordingHotKeysVoiceAndActivityCapture)
{
    auto& item = open();
    struct Case {
        const char* what;
        bool recording, hotkeys, voice, captureEnabled, captureActive;
        const char* name;
    };
    for (const auto& c : std::vector<Case>{
             {"all off", false, false, false, false, false, "StatusBarIcon_TN_MN_BN"},
             {"recording beats hot keys off", true, false, false, false, false, "StatusBarIcon_TR_MN_BN"},
             {"hot keys on", false, true, false, false, false, "StatusBarIcon_TG_MN_BN"},
             {"active but not enabled", false, false, false, false, true, "StatusBarIcon_TN_MN_BG"},
             {"recording, voice, enabled, inactive", true, true, true, true, false, "StatusBarIcon_TR_MG_BY"},
         }) {
        item.isRecordingState = c.recording;
        item.isActiveState = c.hotkeys;
        manager->isVoiceListenerEnabled.set(c.voice);
        manager->isActivityCaptureEnabled.set(c.captureEnabled);
        manager->isActivityCaptureActive.set(c.captureActive);
        EXPECT_EQ(item.currentIconResourceName(), c.name) << c.what;
    }
    item.statusBarManager.reset();
    EXPECT_EQ(item.currentIconResourceName(), "StatusBarIcon_TR_MN_BN") << "without its manager";
}

TEST_F(StatusBarIcon, EveryUpdateIsAnnouncedAndDrawsTheBundledImageInItsOwnColours)
{
    auto& item = open();
    // The set-up draws the icon, and so does the dictation widget's first recording state.
    EXPECT_EQ(announced, std::vector<std::string>(2, "StatusBarIcon_TN_MN_BN"));
    item.updateIconForCurrentState();
    EXPECT_EQ(announced.size(), 3u) << "an unchanged name is announced too";
    ASSERT_TRUE(button().image());
    EXPECT_EQ(button().image()->size, (platform::Size{22, 22}));
    EXPECT_FALSE(button().image()->isTemplate);
    EXPECT_EQ(button().title(), "");
    EXPECT_EQ(button().imagePosition, platform::StatusButtonImagePosition::imageOnly);
    EXPECT_EQ(button().imageScaling, platform::StatusButtonImageScaling::proportionallyDown);
    EXPECT_FALSE(button().highlightsAndTints);
    EXPECT_EQ(button().appearance, platform::Appearance::aqua);
    EXPECT_EQ(std::static_pointer_cast<platform::headless::HeadlessStatusItem>(platform->statusBar->items()[0])->length(),
              platform::StatusBar::variableLength);
}

TEST_F(StatusBarIcon, WithoutAnImageATextStandsInAndTheDevelopmentRootsAreSearchedUnlessBundled)
{
    withoutBundledIcons();
    auto& item = open();
    EXPECT_FALSE(button().image());
    EXPECT_EQ(button().title(), "N");
    item.isRecordingState = true;
    item.updateIconForCurrentState();
    EXPECT_EQ(button().title(), "🔴");
    item.isRecordingState = false;

    const auto icons = home.path() / "work" / "client" / "Sources" / "StatusBarResources";
    std::filesystem::create_directories(icons);
    std::ofstream(icons / "StatusBarIcon_TN_MN_BN.png", std::ios::binary) << onePixelPNG();
    for (const auto& [bundled, found] : std::vector<std::pair<const char*, bool>>{{"TRUE", false}, {"1", true}}) {
        platform->processInfo->setEnvironmentValue("NUVLO_BUNDLED", bundled);
        item.updateIconForCurrentState();
        EXPECT_EQ(button().image().has_value(), found) << bundled;
    }

    // A named resource comes first, and a file that is no image passes to the next place.
    std::filesystem::create_directories(home.path() / "EmptyResources");
    std::ofstream(home.path() / "EmptyResources" / "StatusBarIcon_TG_MN_BN.png") << "not an image";
    item.isActiveState = true;
    item.updateIconForCurrentState();
    EXPECT_FALSE(button().image());
    platform->mainBundle->setNamedImage("StatusBarIcon_TG_MN_BN", *platform::Image::fromData(onePixelPNG()));
    item.updateIconForCurrentState();
    ASSERT_TRUE(button().image());
    EXPECT_EQ(button().image()->image.data, onePixelPNG());
}

TEST_F(StatusBarIcon, AnItemWithoutAButtonOnlyAnnounces)
{
    platform->statusBar->setMakesButtons(false);
    open();
    EXPECT_FALSE(announced.empty());
    EXPECT_FALSE(platform->statusBar->items().at(0)->button());
}

} // namespace
} // namespace nuvlo
