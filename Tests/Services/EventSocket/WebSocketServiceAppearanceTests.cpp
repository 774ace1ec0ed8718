#include <gtest/gtest.h>

#include "Models/AppearanceSettings.h"
#include "Platform/JSON/Coding.h"
#include "Platform/NotificationCenter.h"
#include "Services/APIClient/APIClient.h"
#include "Support/EventSocketTest.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/Appearance/AestheticSystem.h"

namespace nuvlo::testing {
namespace {

class WebSocketServiceAppearance : public EventSocketTest {
protected:
    WebSocketServiceAppearance()
    {
        AestheticSystem::restoreInitialValues();
        AestheticSystem::setCurrentAppearanceRevision(7);
        observer = platform->notifications->addObserver(
            "appearanceSettingsCacheUpdated", [this](const platform::Notification&) { ++cacheNotices; });
        connect();
    }
    ~WebSocketServiceAppearance() override { AestheticSystem::restoreInitialValues(); }

    static AppearanceSettings pushedRecord()
    {
        AppearanceSettings record;
        record.backgroundColorRed = 0.1;
        record.textScale = 1.25;
        record.preferredFont = "Menlo";
        record.surfaceFinish = "flat";
        return record;
    }

    std::optional<AppearanceSettings> cached() { return client().settingsCaches().cachedAppearanceSettings.get(); }

    runtime::Subscription observer;
    int cacheNotices = 0;
};

TEST_F(WebSocketServiceAppearance, APushedRecordReplacesTheCacheAndIsAppliedOnce)
{
    const auto record = pushedRecord();
    const auto requestsBefore = backend->requests().size();
    receive(boost::json::object{
        {"event_type", "appearance_updated"}, {"appearance_settings", json::encode(record)}, {"revision", 42}});

    EXPECT_EQ(cached(), record);
    EXPECT_EQ(AestheticSystem::currentAppearanceRevision(), 42);
    EXPECT_EQ(AestheticSystem::user().preferredFont, "Menlo");
    EXPECT_DOUBLE_EQ(AestheticSystem::user().textScale, 1.25);
    EXPECT_EQ(cacheNotices, 1);
    // Nothing is asked of the backend.
    EXPECT_EQ(backend->requests().size(), requestsBefore);
}

TEST_F(WebSocketServiceAppearance, WithoutARevisionTheStoredOneStays)
{
    receive(boost::json::object{{"event_type", "appearance_updated"}, {"appearance_settings", json::encode(pushedRecord())}});

    EXPECT_EQ(cached(), pushedRecord());
    EXPECT_EQ(AestheticSystem::currentAppearanceRevision(), 7);
    EXPECT_EQ(cacheNotices, 1);
}

TEST_F(WebSocketServiceAppearance, AnUnreadableRecordChangesNothing)
{
    const AppearanceSettings before;
    client().settingsCaches().cachedAppearanceSettings.replace(before);
    const std::vector<std::string> frames = {
        R"({"event_type":"appearance_updated","revision":9})",
        R"({"event_type":"appearance_updated","appearance_settings":"dark","revision":9})",
        R"({"event_type":"appearance_updated","appearance_settings":{"text_color_red":"black"},"revision":9})",
        R"({"event_type":"appearance_updated","appearance_settings":{"blueprint_reveal":3},"revision":9})",
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame);
        receive(frame);
        EXPECT_EQ(cached(), before);
        EXPECT_EQ(AestheticSystem::currentAppearanceRevision(), 7);
        EXPECT_EQ(AestheticSystem::user().preferredFont, AestheticUserValues::initial().preferredFont);
        EXPECT_EQ(cacheNotices, 0);
    }
}

} // namespace
} // namespace nuvlo::testing
