#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Support/EventSocketTest.h"
#include "Services/MeetingDetection/MeetingCalendarEvent.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using platform::CalendarAuthorization;
using platform::CalendarEventItem;

constexpr auto audioPath = "/audio-activity/probe-response";
constexpr auto calendarPath = "/meeting-detection/calendar-probe-response";

runtime::WallTime utc(std::chrono::sys_days day, std::chrono::seconds time) { return runtime::WallTime(day + time); }

class WebSocketServiceMeetingProbe : public EventSocketTest {
protected:
    WebSocketServiceMeetingProbe() { service(); }

    // Routes the probe and returns the body the backend received for it.
    boost::json::object answerTo(const std::string& probe, const std::string& path)
    {
        const auto before = requestsTo(path).size();
        service().route(json::parse(probe).as_object());
        waitFor([&] { return requestsTo(path).size() > before; });
        const auto posted = requestsTo(path).back();
        EXPECT_EQ(posted.method, "POST");
        EXPECT_EQ(posted.headers.get("Content-Type"), "application/json");
        EXPECT_EQ(posted.headers.get("X-Nuvlo-Token"), hostToken);
        return json::parse(posted.body).as_object();
    }

    void addApplication(int pid, std::string bundleID, std::string name)
    {
        applications.push_back({.processIdentifier = pid, .bundleIdentifier = std::move(bundleID),
                                .localizedName = std::move(name)});
        platform->workspace->setRunningApplications(applications);
    }

    std::vector<platform::RunningApplication> applications;
};

TEST_F(WebSocketServiceMeetingProbe, AnAudioProbeReportsTheApplicationsThatUseInputAndOutputAtOnce)
{
    auto& audio = *platform->processAudio;
    addApplication(501, "com.example.talk", "Talk");
    addApplication(502, "com.example.player", "Player");
    addApplication(503, "com.example.chat", "Chat");
    audio.addProcess({.pid = 501, .bundleID = "com.example.talk.AudioHelper", .isRunning = true, .isRunningOutput = true,
                      .isRunningInput = true});
    audio.addProcess({.pid = 502, .bundleID = "com.example.player", .isRunning = true, .isRunningOutput = true});
    audio.addProcess({.pid = 503, .bundleID = "com.example.chat", .isRunning = true, .isRunningInput = true});
    audio.addProcess({.pid = 504, .bundleID = "com.apple.systempreferences", .isRunning = true,
                      .isRunningOutput = true, .isRunningInput = true});
    audio.addProcess({.pid = 505, .bundleID = *platform->mainBundle->bundleIdentifier(), .isRunning = true,
                      .isRunningOutput = true, .isRunningInput = true});
    // No identifier of its own: the running application with its pid names it.
    audio.addProcess({.pid = 503, .isRunning = true, .isRunningOutput = true, .isRunningInput = true});
    platform->screenCapture->setOnScreenWindows({{501, std::nullopt}, {501, "  Weekly sync - Talk "}, {503, ""}});
    env.fastForwardBy(1234ms + 600us);

    const auto answer = answerTo(R"({"event_type":"audio_activity_probe","request_id":"p1"})", audioPath);

    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(env.clock().wallNow().time_since_epoch());
    EXPECT_EQ(answer.at("timestamp"), boost::json::value(now.count()));
    EXPECT_EQ(answer.at("request_id"), "p1");
    EXPECT_EQ(answer.at("success"), true);
    EXPECT_EQ(answer.at("active_meeting_apps"), json::parse(R"([
        {"name":"Talk","bundle_id":"com.example.talk","pid":501,"window_title":"Weekly sync"},
        {"name":"Chat","bundle_id":"com.example.chat","pid":503,"window_title":null}])"));
    ASSERT_TRUE(answer.contains("current_calendar_event"));
    EXPECT_TRUE(answer.at("current_calendar_event").is_null());
}

TEST_F(WebSocketServiceMeetingProbe, TheExclusionsNameParentApplicationsAndOnlyAListOfStringsCounts)
{
    addApplication(501, "com.example.talk", "Talk");
    platform->processAudio->addProcess({.pid = 501, .bundleID = "com.example.talk.helper", .isRunning = true,
                                        .isRunningOutput = true, .isRunningInput = true});
    const auto reported = [&](const std::string& exclusions) {
        const auto answer = answerTo(
            R"({"event_type":"audio_activity_probe","request_id":"p2","excluded_bundle_ids":)" + exclusions + "}",
            audioPath);
        return answer.at("active_meeting_apps").as_array().size();
    };
    EXPECT_EQ(reported(R"(["com.example.talk"])"), 0U);
    EXPECT_EQ(reported(R"(["com.example.talk.helper"])"), 1U);
    EXPECT_EQ(reported(R"("com.example.talk")"), 1U);
    EXPECT_EQ(reported(R"(["com.example.talk", 7])"), 1U);
}

TEST_F(WebSocketServiceMeetingProbe, AProbeWithoutARequestIdIsNotAnswered)
{
    service().route(json::parse(R"({"event_type":"audio_activity_probe","request_id":5})").as_object());
    service().route(json::parse(R"({"event_type":"meeting_calendar_probe"})").as_object());
    answerTo(R"({"event_type":"audio_activity_probe","request_id":"after"})", audioPath);
    answerTo(R"({"event_type":"meeting_calendar_probe","request_id":"after"})", calendarPath);
    env.settle();
    EXPECT_EQ(requestsTo(audioPath).size(), 1U);
    EXPECT_EQ(requestsTo(calendarPath).size(), 1U);
}

TEST_F(WebSocketServiceMeetingProbe, AnUnreadableCalendarWindowIsAnsweredAsAFailure)
{
    platform->calendar->setAuthorization(CalendarAuthorization::fullAccess);
    const std::vector<std::string> windows{
        R"("window_start":"2025-03-04T09:30:00.000Z","window_end":"2025-03-04T10:30:00Z")",
        R"("window_start":"2025-03-04T09:30:00Z","window_end":"2025-03-04T10:30:00")",
        R"("window_start":"2025-03-04T09:30:00Z")",
        R"("window_start":"2025-03-04T09:30:00Z","window_end":1741080600)",
        R"("window_start":"2025-03-04 09:30:00Z","window_end":"2025-03-04T10:30:00Z")",
    };
    for (const auto& window : windows) {
        const auto answer = answerTo(R"({"event_type":"meeting_calendar_probe","request_id":"c1",)" + window + "}",
                                     calendarPath);
        EXPECT_EQ(answer.at("success"), false) << window;
        EXPECT_EQ(answer.at("joinable_events"), boost::json::array()) << window;
        EXPECT_TRUE(answer.at("timestamp").is_int64()) << window;
    }
    EXPECT_TRUE(platform->calendar->queries().empty());
}

class WebSocketServiceCalendarProbe : public WebSocketServiceMeetingProbe {
protected:
    static constexpr auto day = std::chrono::sys_days(std::chrono::year(2025) / 3 / 4);

    WebSocketServiceCalendarProbe() { platform->calendar->setAuthorization(CalendarAuthorization::fullAccess); }

    static CalendarEventItem event(std::string id, std::chrono::seconds start, std::chrono::seconds end)
    {
        CalendarEventItem item;
        item.eventIdentifier = std::move(id);
        item.title = "Standup";
        item.calendarTitle = "Work";
        item.start = utc(day, start);
        item.end = utc(day, end);
        return item;
    }
};

TEST_F(WebSocketServiceCalendarProbe, AWindowIsAnsweredWithItsEventsThatCarryACallLink)
{
    auto withNotes = event("e1", 9h + 15min, 10h);
    withNotes.externalIdentifier = "ext-1";
    withNotes.location = "Room 4";
    withNotes.notes = "Agenda: https://docs.example.com/a, then join https://meet.google.com/abc-defg-hij.";
    withNotes.attendees = {{"Ann"}, {std::nullopt}, {"Bo"}};
    withNotes.calendarTitle = "";
    auto byScheme = event("e2", 9h + 45min, 10h + 30min);
    byScheme.title.reset();
    byScheme.location = "ZOOMMTG://zoom.us/join?confno=1";
    auto documentOnly = event("e3", 9h + 30min, 10h);
    documentOnly.notes = "https://docs.example.com/agenda";
    auto allDay = event("e4", 0h, 24h);
    allDay.isAllDay = true;
    allDay.url = "https://teams.microsoft.com/l/meetup-join/1";
    auto lookalike = event("e5", 9h + 30min, 10h);
    lookalike.url = "https://notzoom.us/j/1";
    for (const auto& item : {withNotes, byScheme, documentOnly, allDay, lookalike})
        platform->calendar->addEvent(item);

    const auto answer = answerTo(
        R"({"event_type":"meeting_calendar_probe","request_id":"c2","window_start":"2025-03-04T09:30:00Z","window_end":"2025-03-04T11:30:00+01:00"})",
        calendarPath);

    EXPECT_EQ(answer.at("success"), true);
    const auto start = std::chrono::duration<double>((day + 9h + 15min).time_since_epoch()).count();
    EXPECT_EQ(answer.at("joinable_events"), json::parse(R"([
        {"event_identifier":"ext-1","title":"Standup","attendees":["Ann","Bo"],"has_call_info":true,
         "start_timestamp":)" + std::to_string(std::int64_t(start)) + R"(,"end_timestamp":)"
                                                    + std::to_string(std::int64_t(start) + 45 * 60) + R"(,
         "join_url":"https://meet.google.com/abc-defg-hij"},
        {"event_identifier":"e2","title":"Meeting","attendees":[],"has_call_info":true,"calendar_name":"Work",
         "start_timestamp":)" + std::to_string(std::int64_t(start) + 30 * 60) + R"(,"end_timestamp":)"
                                                    + std::to_string(std::int64_t(start) + 75 * 60) + R"(,
         "join_url":"ZOOMMTG://zoom.us/join?confno=1"}])"));
    ASSERT_EQ(platform->calendar->queries().size(), 1U);
    EXPECT_EQ(platform->calendar->queries()[0], std::pair(utc(day, 9h + 30min), utc(day, 10h + 30min)));
}

TEST_F(WebSocketServiceCalendarProbe, AWindowThatEndsBeforeItStartsGoesToTheCalendarUnchanged)
{
    const auto answer = answerTo(
        R"({"event_type":"meeting_calendar_probe","request_id":"c3","window_start":"2025-03-04T10:00:00Z","window_end":"2025-03-04T09:00:00Z"})",
        calendarPath);
    EXPECT_EQ(answer.at("success"), true);
    EXPECT_EQ(answer.at("joinable_events"), boost::json::array());
    ASSERT_EQ(platform->calendar->queries().size(), 1U);
    EXPECT_EQ(platform->calendar->queries()[0], std::pair(utc(day, 10h), utc(day, 9h)));
}

TEST_F(WebSocketServiceCalendarProbe, WithoutCalendarAccessTheWindowHasNoEvents)
{
    platform->calendar->setAuthorization(CalendarAuthorization::writeOnly);
    auto item = event("e1", 9h, 10h);
    item.url = "https://meet.google.com/abc";
    platform->calendar->addEvent(item);
    const auto answer = answerTo(
        R"({"event_type":"meeting_calendar_probe","request_id":"c4","window_start":"2025-03-04T09:00:00Z","window_end":"2025-03-04T10:00:00Z"})",
        calendarPath);
    EXPECT_EQ(answer.at("success"), true);
    EXPECT_EQ(answer.at("joinable_events"), boost::json::array());
}

TEST_F(WebSocketServiceCalendarProbe, TheAudioProbeCarriesTheEventUnderWayNow)
{
    const auto now = env.clock().wallNow();
    auto current = event("now", 0s, 0s);
    current.start = now - 10min;
    current.end = now + 20min;
    current.url = "https://company.zoom.us/j/42";
    auto ended = event("ended", 0s, 0s);
    ended.start = now - 30min;
    ended.end = now - 2s;
    ended.url = "https://meet.google.com/old";
    platform->calendar->addEvent(ended);
    platform->calendar->addEvent(current);

    const auto answer = answerTo(R"({"event_type":"audio_activity_probe","request_id":"p3"})", audioPath);

    const auto& event = answer.at("current_calendar_event").as_object();
    EXPECT_EQ(event.at("event_identifier"), "now");
    EXPECT_EQ(event.at("join_url"), "https://company.zoom.us/j/42");
}

TEST(MeetingEventDictionary, OptionalKeysAppearOnlyWhenPresentAndAnEmptyJoinURLIsKept)
{
    MeetingCalendarEvent event;
    event.eventIdentifier = "e";
    event.title = "T";
    event.calendarName = "";
    event.joinURL = "";
    event.startTimestamp = 1741080600.25;
    EXPECT_EQ(WebSocketService::meetingEventDictionary(event),
              json::parse(R"({"event_identifier":"e","title":"T","attendees":[],"has_call_info":false,
                              "start_timestamp":1741080600.25,"join_url":""})"));
}

} // namespace
} // namespace nuvlo::testing
