// The synchronous settings caches against the stand-in backend.
#include <gtest/gtest.h>

#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "SettingsAPITest.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

using CachedSettingsTests = SettingsAPITest;

TEST_F(CachedSettingsTests, BackendDownAtTheFirstCallPinsTheDefaults)
{
    writePortFile(unusedPort);
    const auto start = env.clock().now();
    EXPECT_EQ(getCachedGeneralSettings(client()), (GeneralSettings{false, "relative"}));
    EXPECT_LE(env.clock().now() - start, 5s);

    // The backend comes up, and says otherwise; the cache does not ask again.
    backend->script("GET", "/settings/general", {ScriptedAnswer::json(200, envelope(R"({"date_display_style":"absolute"})"))});
    writePortFile(backend->port());
    run(client().updatePortAndCheckStatus()).value();
    EXPECT_EQ(getCachedGeneralSettings(client()), (GeneralSettings{false, "relative"}));
    EXPECT_TRUE(requestsTo("/settings/general").empty());
    EXPECT_EQ(DateDisplayPreferenceStore::shared().style().get(), DateDisplayStyle::relative);
}

TEST_F(CachedSettingsTests, OneReadFillsTheGeneralCacheAndSetsTheDateStyle)
{
    const std::vector<std::pair<std::string, DateDisplayStyle>> cases = {
        {"absolute", DateDisplayStyle::absolute},
        {"Absolute", DateDisplayStyle::relative},
        {"absolute", DateDisplayStyle::absolute},
        {"relative", DateDisplayStyle::relative},
        {"absolute", DateDisplayStyle::absolute},
        {"", DateDisplayStyle::relative},
    };
    std::size_t sent = 0;
    for (const auto& [style, expected] : cases) {
        backend->script("GET", "/settings/general",
                        {ScriptedAnswer::json(200, envelope(R"({"has_completed_onboarding":true,"date_display_style":")" + style + R"("})"))});
        APIClient fresh(configuration(), false);
        EXPECT_EQ(getCachedGeneralSettings(fresh), (GeneralSettings{true, style}));
        EXPECT_EQ(DateDisplayPreferenceStore::shared().style().get(), expected) << style;
        EXPECT_EQ(getCachedGeneralSettings(fresh), (GeneralSettings{true, style}));
        EXPECT_EQ(requestsTo("/settings/general").size(), ++sent) << "a hit sends nothing";
    }
}

TEST_F(CachedSettingsTests, FailedFillsStoreTheBuiltInDefaults)
{
    const std::vector<ScriptedAnswer> failures = {
        ScriptedAnswer::json(500, R"({"detail":"boom"})"),
        ScriptedAnswer::text(200, "not json"),
        ScriptedAnswer::json(200, R"({"settings":{}})"),  // no status
        ScriptedAnswer::garbageBytes("HTTP/9 nonsense\r\n\r\n"),
    };
    TranscriptionSettings expectedTranscription;  // the built-in record
    EXPECT_EQ(expectedTranscription.modelUnloadDelay, 60);
    EXPECT_EQ(expectedTranscription.language, "en");
    EXPECT_EQ(expectedTranscription.pushToTalkThresholdMs, 750);
    EXPECT_TRUE(expectedTranscription.liveTranscriptionByDefault);
    EXPECT_FALSE(expectedTranscription.autoPaste || expectedTranscription.autoRetranscribeOnStop
                 || expectedTranscription.autoAnalyzeOnComplete || expectedTranscription.enablePushToTalk);

    for (const auto& failure : failures) {
        for (const auto* path : {"/settings/agent-task", "/settings/general", "/settings/transcription"})
            backend->script("GET", path, {failure});
        APIClient fresh(configuration(), false);
        const auto agentTask = getCachedAgentTaskSettings(fresh);
        EXPECT_EQ(agentTask.resultWidgetSize, (WidgetSize{320, 180}));
        EXPECT_FALSE(agentTask.widgetPosition);
        EXPECT_EQ(agentTask, defaultAgentTaskSettings());
        EXPECT_EQ(getCachedGeneralSettings(fresh), GeneralSettings{});
        EXPECT_EQ(getCachedTranscriptionSettings(fresh), expectedTranscription);
    }
}

// While the read is under way another writer stores the user's record; the read then fails.
// The defaults must not replace what was stored.
TEST_F(CachedSettingsTests, AFailedFillKeepsARecordStoredMeanwhile)
{
    const GeneralSettings stored{true, "absolute"};
    APIClient& c = client();
    backend->handle("GET", "/settings/general", [&c, stored](const RecordedRequest&) {
        c.settingsCaches().cachedGeneralSettings.replace(stored);
        return ScriptedAnswer::json(500, R"({"detail":"boom"})");
    });
    EXPECT_EQ(getCachedGeneralSettings(c), stored);
    EXPECT_EQ(c.settingsCaches().cachedGeneralSettings.get(), stored);
    EXPECT_EQ(requestsTo("/settings/general").size(), 1u);
}

TEST_F(CachedSettingsTests, DecoderDefaultsMakeASuccessfulFill)
{
    backend->script("GET", "/settings/agent-task", {ScriptedAnswer::json(200, envelope("{}"))});
    // A transcription record lacking a required key is no fill: the built-in record is stored.
    backend->script("GET", "/settings/transcription",
                    {ScriptedAnswer::json(200, envelope(R"({"model_unload_delay":5,"auto_paste":true})"))});
    const auto agentTask = getCachedAgentTaskSettings(client());
    EXPECT_FALSE(agentTask.resultWidgetSize) << "the record's own default, not the cache's 320 x 180";
    EXPECT_EQ(agentTask.pushToTalkThresholdMs, 750);
    EXPECT_EQ(getCachedTranscriptionSettings(client()), TranscriptionSettings{});
    EXPECT_EQ(client().settingsCaches().cachedAgentTaskSettings.get(), agentTask);
}

TEST_F(CachedSettingsTests, AnAppearanceFillAppliesTheRecordAndAnnouncesItOnce)
{
    backend->script("GET", "/settings/appearance",
                    {ScriptedAnswer::json(200, envelope(R"({"preferred_font":"Avenir","text_scale":1.15,"background_color_red":0.1})"))});
    const auto read = getCachedAppearanceSettings(client());
    EXPECT_EQ(read.preferredFont, "Avenir");
    EXPECT_EQ(AestheticSystem::user().preferredFont, "Avenir");
    EXPECT_EQ(postsOf("appearanceSettingsCacheUpdated"), 1);
    EXPECT_EQ(postsOf("aestheticSystemUpdated"), 1);

    AestheticSystem::restoreInitialValues();
    EXPECT_EQ(getCachedAppearanceSettings(client()), read);
    EXPECT_EQ(postsOf("appearanceSettingsCacheUpdated"), 1) << "a hit posts nothing";
    EXPECT_EQ(postsOf("aestheticSystemUpdated"), 1) << "and applies nothing";
    EXPECT_EQ(requestsTo("/settings/appearance").size(), 1u);
}

TEST_F(CachedSettingsTests, AFailedAppearanceFillStillAppliesAndAnnouncesTheDefaults)
{
    backend->script("GET", "/settings/appearance", {ScriptedAnswer::json(503, "{}")});
    AppearanceSettings changed;
    changed.preferredFont = "Courier";
    AestheticSystem::load(changed.userValues());
    EXPECT_EQ(getCachedAppearanceSettings(client()), AppearanceSettings{});
    EXPECT_EQ(AestheticSystem::user().preferredFont, "Helvetica-Light");
    EXPECT_EQ(AestheticSystem::user().surfaceFinish, "metal_backdrop");
    EXPECT_EQ(postsOf("appearanceSettingsCacheUpdated"), 1);
}

} // namespace
} // namespace nuvlo::testing
