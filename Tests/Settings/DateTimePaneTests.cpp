// The date and time pane: one PUT of the style alone, the preference switching at once, and only
// the newest load reaching the page.
#include <atomic>
#include <memory>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "SettingsShellTest.h"
#include "Platform/JSON/JSONParser.h"
#include "Support/DateDisplayPreferenceStore.h"
#include "Support/DateFormattingUtils.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class DateTimePane : public SettingsShellTest {
protected:
    DateTimePane()
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
        shell().show();
    }

    ~DateTimePane() override
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
        icu::TimeZone::adoptDefault(savedZone_.release());
    }

    static std::string updated(const std::string& style)
    {
        return R"({"status":"success","message":"saved","updated_settings":{"has_completed_onboarding":true,"date_display_style":")" +
               style + R"("}})";
    }

    void choose(const std::string& style)
    {
        post("nuvloDateTimeSettingsBridge", {{"type", "updateDateDisplayStyle"}, {"requestId", "r1"}, {"dateDisplayStyle", style}});
        drive();
    }

private:
    icu::Locale savedLocale_ = icu::Locale::getDefault();
    std::unique_ptr<icu::TimeZone> savedZone_{icu::TimeZone::createDefault()};
};

TEST_F(DateTimePane, ChoosingAbsoluteSavesTheStyleAloneAndSwitchesTimestampsAtOnce)
{
    backend->script("PUT", "/settings/general", {ScriptedAnswer::json(200, updated("absolute"))});
    choose("absolute");

    const auto puts = requestsTo("/settings/general");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(json::parse(puts[0].body).as_object(), (boost::json::object{{"date_display_style", "absolute"}}));
    const auto events = takeEvents("nuvloDateTimeSettings");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "intentResult"}, {"requestId", "r1"}, {"status", "success"}}));
    EXPECT_EQ(events[1], (boost::json::object{{"type", "snapshot"}, {"dateDisplayStyle", "absolute"}}));

    EXPECT_EQ(DateDisplayPreferenceStore::shared().style().get(), DateDisplayStyle::absolute);
    EXPECT_EQ(DateFormattingUtils::formatTimestamp("2024-05-06T15:04:05Z", DateDisplayPreferenceStore::shared().style().get()),
              "2024-05-06 3:04 pm");
}

TEST_F(DateTimePane, AFailedOrUnusualSaveLeavesTheStoreRelative)
{
    backend->script("PUT", "/settings/general",
                    {ScriptedAnswer::json(500, "{}"), ScriptedAnswer::json(200, updated("Absolute"))});
    choose("absolute");
    auto events = takeEvents("nuvloDateTimeSettings");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("status"), "error");
    EXPECT_EQ(events[0].at("message"), "Failed to save the date display preference.");

    choose("absolute");
    events = takeEvents("nuvloDateTimeSettings");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].at("dateDisplayStyle"), "Absolute");
    EXPECT_EQ(DateDisplayPreferenceStore::shared().style().get(), DateDisplayStyle::relative);
}

TEST_F(DateTimePane, MalformedChoicesAreNotAnswered)
{
    for (const auto& body : {boost::json::object{{"type", "updateDateDisplayStyle"}, {"dateDisplayStyle", "absolute"}},
                             boost::json::object{{"type", "updateDateDisplayStyle"}, {"requestId", "r"}, {"dateDisplayStyle", "Absolute"}}})
        post("nuvloDateTimeSettingsBridge", body);
    drive();
    EXPECT_TRUE(requestsTo("/settings/general").empty());
    EXPECT_TRUE(takeEvents("nuvloDateTimeSettings").empty());
}

TEST_F(DateTimePane, OfTwoQuickReadyMessagesOnlyTheLaterInitReachesThePage)
{
    auto calls = std::make_shared<std::atomic<int>>(0);
    backend->handle("GET", "/settings/general", [calls](const RecordedRequest&) {
        if (++*calls == 1) {
            auto late = ScriptedAnswer::json(200, R"({"status":"success","settings":{"date_display_style":"relative"}})");
            late.delay = 5s;
            return late;
        }
        return ScriptedAnswer::json(200, R"({"status":"success","settings":{"date_display_style":"absolute"}})");
    });
    ready("nuvloDateTimeSettingsBridge");
    drive();
    ready("nuvloDateTimeSettingsBridge");
    drive();
    env.fastForwardBy(6s);
    drive();

    EXPECT_EQ(calls->load(), 2);
    const auto events = takeEvents("nuvloDateTimeSettings");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "init"}, {"dateDisplayStyle", "absolute"}, {"protocolVersion", 1}}));
}

TEST_F(DateTimePane, AnUnreadableLoadReportsItsError)
{
    backend->script("GET", "/settings/general", {ScriptedAnswer::json(500, "{}")});
    ready("nuvloDateTimeSettingsBridge");
    drive();
    const auto events = takeEvents("nuvloDateTimeSettings");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "loadError"}, {"message", "Failed to load Date & Time settings."}}));
}

} // namespace
} // namespace nuvlo::testing
