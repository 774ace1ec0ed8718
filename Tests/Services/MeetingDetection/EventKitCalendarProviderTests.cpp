#include <gtest/gtest.h>

#include "Services/MeetingDetection/EventKitCalendarProvider.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StartedTask.h"

namespace nuvlo::testing {
namespace {

using platform::CalendarAuthorization;
using AccessAnswer = platform::headless::HeadlessCalendarStore::AccessAnswer;

class EventKitCalendarProviderTest : public PlatformTest {
protected:
    template <class T>
    T finished(boost::asio::awaitable<T> work)
    {
        StartedTask<T> task(std::move(work));
        EXPECT_TRUE(env.runUntil([&] { return task.done(); }));
        return task.value();
    }

    platform::CalendarEventItem eventNow(std::string id)
    {
        platform::CalendarEventItem item;
        item.eventIdentifier = std::move(id);
        item.title = "Standup";
        item.calendarTitle = "Work";
        const auto now = env.clock().wallNow();
        item.start = now - std::chrono::minutes(5);
        item.end = now + std::chrono::minutes(25);
        return item;
    }

    EventKitCalendarProvider& provider = *EventKitCalendarProvider::shared();
};

TEST_F(EventKitCalendarProviderTest, AccessIsAskedOnEveryRequestAndAFailedRequestCountsAsRefused)
{
    auto& calendar = *platform.calendar;
    EXPECT_FALSE(finished(provider.requestAccess()));
    calendar.answerAccessRequests(AccessAnswer::fail);
    EXPECT_FALSE(finished(provider.requestAccess()));
    calendar.answerAccessRequests(AccessAnswer::grant);
    EXPECT_TRUE(finished(provider.requestAccess()));
    EXPECT_TRUE(finished(provider.requestAccess()));
    EXPECT_EQ(calendar.accessRequests(), 4);
}

TEST_F(EventKitCalendarProviderTest, WithoutFullAccessNothingIsAskedOrReturned)
{
    auto& calendar = *platform.calendar;
    auto event = eventNow("e1");
    event.url = "https://zoom.us/j/1";
    calendar.addEvent(event);
    const auto now = env.clock().wallNow();
    for (const auto access : {CalendarAuthorization::notDetermined, CalendarAuthorization::denied,
                              CalendarAuthorization::restricted, CalendarAuthorization::writeOnly}) {
        calendar.setAuthorization(access);
        EXPECT_FALSE(finished(provider.currentEvent()));
        EXPECT_TRUE(finished(provider.joinableEvents(now - std::chrono::hours(1), now + std::chrono::hours(1))).empty());
    }
    EXPECT_TRUE(calendar.queries().empty());
    EXPECT_EQ(calendar.accessRequests(), 0);

    calendar.setAuthorization(CalendarAuthorization::fullAccess);
    const auto current = finished(provider.currentEvent());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->joinURL, "https://zoom.us/j/1");
}

TEST_F(EventKitCalendarProviderTest, NotesWithAHostFirstLinkGiveItsHttpForm)
{
    auto& calendar = *platform.calendar;
    calendar.setAuthorization(CalendarAuthorization::fullAccess);
    auto event = eventNow("e1");
    event.location = "Room 4";
    event.notes = "Agenda: see docs.example.com/agenda. Join at meet.google.com/abc.";
    calendar.addEvent(event);
    const auto current = finished(provider.currentEvent());
    ASSERT_TRUE(current);
    EXPECT_EQ(current->joinURL, "http://meet.google.com/abc");
    EXPECT_EQ(current->calendarName, "Work");
}

TEST(EventKitCalendarLinks, TheFirstCallLinkOfATextIsFound)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"Join at meet.google.com/abc.", "http://meet.google.com/abc"},
        {"Doc https://docs.example.com/x then https://team.zoom.us/j/9?pwd=1, thanks", "https://team.zoom.us/j/9?pwd=1"},
        {"(zoommtg://zoom.us/join?confno=1)", "zoommtg://zoom.us/join?confno=1"},
        {"first zoom.us/j/1 then https://meet.google.com/x", "http://zoom.us/j/1"},
        {"Mail bob@zoom.us for the link", std::nullopt},
        {"Open javascript://zoom.us/x now", std::nullopt},
        {"At notzoom.us/j/1", std::nullopt},
        {"Time: 10:30, room 4", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, link] : cases)
        EXPECT_EQ(EventKitCalendarProvider::firstMeetingURL(text), link) << text;
}

TEST(EventKitCalendarLinks, HostsCountOnlyOnTheWebAndCallSchemesOnTheirOwn)
{
    const std::vector<std::pair<std::string, bool>> cases{
        {"https://zoom.us/j/1", true},
        {"http://us02web.zoom.us/j/1", true},
        {"ZOOMMTG://anything.example/x", true},
        {"msteams:/l/meetup-join/1", true},
        {"javascript://zoom.us/x", false},
        {"file://zoom.us/x", false},
        {"https://notzoom.us/j/1", false},
        {"zoom.us/j/1", false},
        {"https://docs.example.com/x", false},
    };
    for (const auto& [url, accepted] : cases)
        EXPECT_EQ(EventKitCalendarProvider::isMeetingURL(url), accepted) << url;
}

} // namespace
} // namespace nuvlo::testing
