// The launch in-process: what each run profile sets up, and the configuration that follows once
// the backend answers.
#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "Models/BehaviorSettings.h"
#include "Platform/Menu.h"
#include "Platform/SoftwareUpdateController.h"
#include "Services/Settings/SettingsCaches.h"
#include "Services/StatusBar/StatusBarManager.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

class AppDelegateLaunchTests : public testing::AppDelegateTest {
protected:
    void writeLocalPreferences(const std::string& json) { home.write(".config/nuvlo/preferences.json", json); }

    platform::MenuItem* startupNotice()
    {
        auto& item = delegate->statusBarManager->statusBarItem;
        return item.statusMenu ? item.statusMenu->itemWithTag(StatusBarManager::startupNoticeTag) : nullptr;
    }

    bool observersRegistered() const
    {
        return delegate->scheduledRunMiniPanelObserverToken.isActive() && delegate->ambientSuggestionsObserverToken.isActive() &&
               delegate->meetingDetectedObserverToken.isActive() && delegate->recordingDidStartObserverToken.isActive();
    }
};

TEST_F(AppDelegateLaunchTests, NormalLaunchWithTheBackendUpSetsEverythingUpAndConnects)
{
    backend->seedSettings("/settings/general", R"({"has_completed_onboarding":true,"date_display_style":"absolute"})");
    launch();
    EXPECT_EQ(platform->application->activationPolicy(), platform::ActivationPolicy::regular);
    ASSERT_TRUE(delegate->updaterController);
    EXPECT_TRUE(delegate->updaterController->updaterStarted());
    EXPECT_TRUE(platform->application->mainMenu());
    EXPECT_EQ(delegate->webSocketService, socket);
    // The key monitor, the plain-text paste and the text-size shortcuts.
    EXPECT_EQ(platform->keyEvents->localMonitorCount() - hotkeyServiceMonitors, 3u);
    EXPECT_TRUE(printed().ends_with("🎮 Diagnostic local key monitor set up - SHOULD DETECT ALL KEYSTROKES IN APP\n"))
        << printed();
    EXPECT_TRUE(observersRegistered());
    // The blocking read filled the general settings before the launch went on.
    EXPECT_EQ(client().settingsCaches().cachedGeneralSettings.get()->dateDisplayStyle, "absolute");
    ASSERT_EQ(platform->statusBar->items().size(), 1u);
    ASSERT_TRUE(startupNotice());
    EXPECT_FALSE(startupNotice()->isEnabled);
    EXPECT_EQ(platform->statusBar->items()[0]->imageName(), StatusBarItem::idleIconName);

    runFor(1s);
    EXPECT_TRUE(startupNotice()->isHidden);
    EXPECT_EQ(requestsTo("/settings/voice-listener/settings").size(), 1u);
    EXPECT_EQ(requestsTo("/ambient-suggestions/status").size(), 1u);
    EXPECT_TRUE(socket->isConnected.get());
    EXPECT_EQ(DateDisplayPreferenceStore::shared().style().get(), DateDisplayStyle::absolute);
    // Nothing asked for hot keys at launch.
    EXPECT_FALSE(hotkeys->isEnabled.get());
    EXPECT_EQ(hotkeyStateChanges(), 0);
}

TEST_F(AppDelegateLaunchTests, ASuppressedValidationSessionWithholdsMonitorsObserversAndTheUpdater)
{
    auto profile = RunProfileValues::current();
    profile.isValidation = true;
    profile.suppressesAmbientBehavior = true;
    RunProfileValues::setCurrent(profile);
    writeLocalPreferences(R"({"behavior":{"enable_monitoring_at_startup":true}})");
    launch();
    runFor(2s);
    EXPECT_EQ(platform->application->activationPolicy(), platform::ActivationPolicy::regular);
    EXPECT_FALSE(delegate->updaterController);
    EXPECT_EQ(platform->keyEvents->localMonitorCount() - hotkeyServiceMonitors, 0u);
    EXPECT_FALSE(observersRegistered());
    EXPECT_FALSE(hotkeys->isEnabled.get());
    EXPECT_TRUE(requestsTo("/settings/meeting-detection").empty());
    // The status item, appearance and socket tasks still run.
    EXPECT_TRUE(startupNotice()->isHidden);
    EXPECT_EQ(requestsTo("/settings/appearance").size(), 1u);
    EXPECT_TRUE(socket->isConnected.get());
    // Becoming active reinstalls nothing, yet says so on standard output.
    platform->application->resignActive();
    platform->application->becomeActive();
    EXPECT_EQ(platform->keyEvents->localMonitorCount() - hotkeyServiceMonitors, 0u);
    EXPECT_TRUE(printed().ends_with("\n📢 APPLICATION BECAME ACTIVE - KEY MONITORS RESET 📢\n")) << printed();
    EXPECT_EQ(printed().find("Diagnostic local key monitor"), std::string::npos);
}

TEST_F(AppDelegateLaunchTests, BehaviourSettingsAreCachedByTheRecordsOwnKeys)
{
    backend->seedSettings("/settings/behavior",
                          R"({"start_on_startup":true,"show_notifications":false,"minimize_to_tray":false,"hold_enabled":true,
                              "hold_duration":1.25,"enable_monitoring_at_startup":true,"enable_voice_listener_at_startup":true,
                              "allow_mac_contacts_for_generation":true,"theme_hint":"dusk"})");
    launch();
    runFor(1s);
    const auto cached = client().settingsCaches().cachedBehaviorSettings.get();
    ASSERT_TRUE(cached);
    BehaviorSettings expected;
    expected.startOnStartup = true;
    expected.showNotifications = false;
    expected.minimizeToTray = false;
    expected.holdEnabled = true;
    expected.holdDuration = 1.25;
    expected.enableMonitoringAtStartup = true;
    expected.enableVoiceListenerAtStartup = true;
    expected.allowMacContactsForGeneration = true;
    expected.additionalFields["theme_hint"] = std::string("dusk");
    EXPECT_EQ(*cached, expected);
}

TEST_F(AppDelegateLaunchTests, MonitoringAtLaunchTurnsHotKeysOnAndConfiguresThemOnceTheBackendAnswers)
{
    writeLocalPreferences(R"({"behavior":{"enable_monitoring_at_startup":true}})");
    backend->stopListening();
    launch();
    // The behaviour fetch gives up after ten passes; then hot keys go on.
    runFor(9s);
    EXPECT_FALSE(hotkeys->isEnabled.get());
    runFor(2s);
    // On, but not configured while the backend is away; the configuration waits for it.
    EXPECT_TRUE(hotkeys->isEnabled.get());
    EXPECT_EQ(hotkeyStateChanges(), 1);
    EXPECT_TRUE(hotkeys->isAwaitingBackendToConfigureHotkeys);

    // Switching on configures as well, so both the switch's and the launch's configuration
    // finish once the backend answers.
    backend->resumeListening();
    runFor(3s);
    EXPECT_TRUE(hotkeys->isEnabled.get());
    EXPECT_FALSE(hotkeys->isAwaitingBackendToConfigureHotkeys);
    EXPECT_EQ(hotkeyStateChanges(), 3);
}

TEST_F(AppDelegateLaunchTests, HotKeysAlreadyOnAreNotToggledOff)
{
    writeLocalPreferences(R"({"behavior":{"enable_monitoring_at_startup":true}})");
    hotkeys->isEnabled.set(true);
    launch();
    runFor(2s);
    EXPECT_TRUE(hotkeys->isEnabled.get());
    // Only the configuration posted.
    EXPECT_EQ(hotkeyStateChanges(), 1);
}

// The general-settings cache and the appearance cache each hold the launch's failure defaults
// when the backend was not up yet; once it answers they are read again, unless someone else
// has written them since.
TEST_F(AppDelegateLaunchTests, CachesLeftWithTheLaunchsDefaultsAreReadAgainOnceTheBackendAnswers)
{
    backend->seedSettings("/settings/general", R"({"date_display_style":"absolute"})");
    backend->seedSettings("/settings/appearance", R"({"text_scale":1.25,"preferred_font":"Avenir-Book"})");
    backend->stopListening();
    launch();
    // The appearance read gives up after the client's 5 s wait for the backend.
    runFor(6s);
    EXPECT_EQ(client().settingsCaches().cachedGeneralSettings.get(), GeneralSettings{});
    EXPECT_EQ(client().settingsCaches().cachedAppearanceSettings.get(), AppearanceSettings{});
    EXPECT_EQ(DateDisplayPreferenceStore::shared().style().get(), DateDisplayStyle::relative);

    backend->resumeListening();
    runFor(3s);
    EXPECT_EQ(client().settingsCaches().cachedGeneralSettings.get()->dateDisplayStyle, "absolute");
    EXPECT_EQ(DateDisplayPreferenceStore::shared().style().get(), DateDisplayStyle::absolute);
    EXPECT_EQ(client().settingsCaches().cachedAppearanceSettings.get()->textScale, 1.25);
    EXPECT_EQ(AestheticSystem::user().preferredFont, "Avenir-Book");
    // Once only.
    runFor(10s);
    EXPECT_EQ(requestsTo("/settings/general").size(), 1u);
}

TEST_F(AppDelegateLaunchTests, ARecordStoredMeanwhileIsNeitherReplacedByDefaultsNorReadAgain)
{
    AppearanceSettings pushed;
    pushed.textScale = 1.4;
    backend->seedSettings("/settings/appearance", R"({"text_scale":0.9})");
    // The appearance read fails, yet a record pushed over the event socket is already there.
    backend->script("GET", "/settings/appearance", {ScriptedAnswer::json(500, R"({"detail":"busy"})"), ScriptedAnswer::json(500, "{}")});
    client().settingsCaches().cachedAppearanceSettings.replace(pushed);
    GeneralSettings written;
    written.hasCompletedOnboarding = true;
    client().settingsCaches().cachedGeneralSettings.replace(written);
    launch();
    runFor(3s);
    EXPECT_EQ(client().settingsCaches().cachedAppearanceSettings.get(), pushed);
    EXPECT_EQ(AestheticSystem::user().textScale, 1.4);
    EXPECT_EQ(client().settingsCaches().cachedGeneralSettings.get(), written);
    EXPECT_EQ(requestsTo("/settings/appearance").size(), 1u);
    EXPECT_TRUE(requestsTo("/settings/general").empty());
}

} // namespace
} // namespace nuvlo
