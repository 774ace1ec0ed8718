#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "Services/MeetingDetection/DetectedMeetingInfo.h"

namespace nuvlo {
namespace {

std::optional<DetectedMeetingInfo> detectedFrom(std::string_view meeting)
{
    return DetectedMeetingInfo::fromJSON(
        boost::json::parse(std::string(R"({"event_type":"meeting_detected","meeting":)") + std::string(meeting) + "}")
            .as_object());
}

TEST(DetectedMeetingInfoTest, EveryFieldIsReadFromTheMeetingObject)
{
    const auto info = detectedFrom(R"({"prompt_key":"k1","app_name":"Talk","bundle_id":"com.talk","pid":412,
        "mode":"auto_start","calendar_title":"Weekly sync","calendar_name":"Work","calendar_attendees":["Ann","Bo"],
        "calendar_join_url":"https://meet.example.com/abc","calendar_has_call_info":true,"calendar_event_id":"ev9",
        "window_title":"Talk - Weekly"})");
    ASSERT_TRUE(info);
    DetectedMeetingInfo expected{"k1", "Talk", "com.talk", 412, "auto_start", "Weekly sync", "Work", {"Ann", "Bo"},
                                 "https://meet.example.com/abc", true, "ev9", "Talk - Weekly"};
    EXPECT_EQ(*info, expected);
    EXPECT_TRUE(info->canJoinMeeting());
    EXPECT_EQ(info->displayTitle(), "Weekly sync");
}

TEST(DetectedMeetingInfoTest, MessagesWithoutAUsableMeetingGiveNoRecord)
{
    const std::vector<std::string> messages{
        R"({"event_type":"meeting_detected"})",
        R"({"meeting":"Talk"})",
        R"({"meeting":{}})",
        R"({"meeting":{"bundle_id":"com.talk"}})",
        R"({"meeting":{"app_name":7}})",
        R"({"app_name":"Talk"})",
    };
    for (const auto& message : messages)
        EXPECT_FALSE(DetectedMeetingInfo::fromJSON(boost::json::parse(message).as_object())) << message;
}

TEST(DetectedMeetingInfoTest, MissingOrMistypedValuesTakeTheirDefaults)
{
    struct Case {
        std::string meeting;
        std::function<void(const DetectedMeetingInfo&)> check;
    };
    const std::vector<Case> cases{
        {R"({"app_name":"Talk"})",
         [](const auto& info) {
             EXPECT_EQ(info.mode, "prompt");
             EXPECT_EQ(info.bundleID, "");
             EXPECT_EQ(info.promptKey, "audio:");
             EXPECT_FALSE(info.pid);
             EXPECT_FALSE(info.calendarHasCallInfo);
             EXPECT_TRUE(info.calendarAttendees.empty());
         }},
        {R"({"app_name":"Talk","bundle_id":"com.talk"})", [](const auto& info) { EXPECT_EQ(info.promptKey, "audio:com.talk"); }},
        {R"({"app_name":"Talk","prompt_key":"","calendar_event_id":"ev9"})",
         [](const auto& info) { EXPECT_EQ(info.promptKey, "ev9"); }},
        {R"({"app_name":"Talk","prompt_key":"","calendar_event_id":"","bundle_id":"b"})",
         [](const auto& info) {
             EXPECT_EQ(info.promptKey, "audio:b");
             EXPECT_FALSE(info.calendarEventID);
         }},
        {R"({"app_name":"Talk","pid":"412"})", [](const auto& info) { EXPECT_FALSE(info.pid); }},
        {R"({"app_name":"Talk","pid":41.5})", [](const auto& info) { EXPECT_FALSE(info.pid); }},
        {R"({"app_name":"Talk","pid":2147483648})", [](const auto& info) { EXPECT_FALSE(info.pid); }},
        {R"({"app_name":"Talk","pid":-1})", [](const auto& info) { EXPECT_EQ(info.pid, -1); }},
        {R"({"app_name":"Talk","mode":5})", [](const auto& info) { EXPECT_EQ(info.mode, "prompt"); }},
        {R"({"app_name":"Talk","calendar_title":"","calendar_name":"","window_title":""})",
         [](const auto& info) {
             EXPECT_FALSE(info.calendarTitle);
             EXPECT_FALSE(info.calendarName);
             EXPECT_FALSE(info.windowTitle);
         }},
        {R"({"app_name":"Talk","calendar_join_url":"https://exa mple.com/ x"})",
         [](const auto& info) { EXPECT_FALSE(info.canJoinMeeting()); }},
        {R"({"app_name":"Talk","calendar_join_url":7})", [](const auto& info) { EXPECT_FALSE(info.calendarJoinURL); }},
        {R"({"app_name":"Talk","calendar_attendees":"Ann","calendar_has_call_info":"yes"})",
         [](const auto& info) {
             EXPECT_TRUE(info.calendarAttendees.empty());
             EXPECT_FALSE(info.calendarHasCallInfo);
         }},
        {R"({"app_name":"Talk","calendar_attendees":["Ann",3]})",
         [](const auto& info) { EXPECT_TRUE(info.calendarAttendees.empty()); }},
        {R"({"app_name":"Talk","calendar_title":"","window_title":"Standup"})",
         [](const auto& info) { EXPECT_EQ(info.displayTitle(), "Standup"); }},
        {R"({"app_name":"Talk"})", [](const auto& info) { EXPECT_EQ(info.displayTitle(), "Talk"); }},
    };
    for (const auto& [meeting, check] : cases) {
        SCOPED_TRACE(meeting);
        const auto info = detectedFrom(meeting);
        ASSERT_TRUE(info);
        check(*info);
    }
}

TEST(DetectedMeetingInfoTest, AFilledInPromptKeepsTheOlderCalendarDetailsButItsOwnApplication)
{
    const auto older = detectedFrom(R"({"prompt_key":"k","app_name":"Talk","bundle_id":"com.talk","pid":4,
        "calendar_title":"Weekly sync","calendar_name":"Work","calendar_attendees":["Ann"],"calendar_has_call_info":true,
        "calendar_join_url":"https://meet.example.com/abc","calendar_event_id":"ev9","window_title":"Talk - Weekly"})");
    const auto newer = detectedFrom(R"({"prompt_key":"k","app_name":"Talk Beta","mode":"auto_start"})");
    ASSERT_TRUE(older && newer);
    const auto filled = newer->filledIn(*older);
    EXPECT_EQ(filled.appName, "Talk Beta");
    EXPECT_EQ(filled.mode, "auto_start");
    EXPECT_EQ(filled.bundleID, "");
    EXPECT_FALSE(filled.pid);
    EXPECT_EQ(filled.calendarTitle, "Weekly sync");
    EXPECT_EQ(filled.calendarName, "Work");
    EXPECT_EQ(filled.calendarAttendees, std::vector<std::string>{"Ann"});
    EXPECT_EQ(filled.calendarJoinURL, "https://meet.example.com/abc");
    EXPECT_TRUE(filled.calendarHasCallInfo);
    EXPECT_EQ(filled.calendarEventID, "ev9");
    EXPECT_EQ(filled.windowTitle, "Talk - Weekly");

    const auto own = detectedFrom(R"({"prompt_key":"k","app_name":"Talk","calendar_title":"Retro","calendar_attendees":["Cy"]})");
    ASSERT_TRUE(own);
    const auto kept = own->filledIn(*older);
    EXPECT_EQ(kept.calendarTitle, "Retro");
    EXPECT_EQ(kept.calendarAttendees, std::vector<std::string>{"Cy"});
}

TEST(DetectedMeetingInfoTest, TwoAudioPromptsOfOneApplicationShareAKey)
{
    const auto first = detectedFrom(R"({"app_name":"Talk","bundle_id":"com.talk","pid":1})");
    const auto second = detectedFrom(R"({"app_name":"Talk","bundle_id":"com.talk","pid":2})");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->promptKey, second->promptKey);
}

} // namespace
} // namespace nuvlo
