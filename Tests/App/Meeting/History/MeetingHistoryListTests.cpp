// The history list: pages of 50 asked as 51, further pages, the search call and its debounce,
// stale pages dropped, the sidebar flag.
#include <functional>

#include <gtest/gtest.h>

#include "App/Meeting/History/MeetingHistory.h"
#include "MeetingHistoryTest.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/UserDefaults.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class MeetingHistoryListTests : public MeetingHistoryTest {};

TEST_F(MeetingHistoryListTests, FiftyOneRowsShowFiftyWithMoreAndFurtherPagesAddOnlyNewRows)
{
    backend->script("GET", "/meetings", {ScriptedAnswer::json(200, meetingRows(51)),
                                         ScriptedAnswer::json(200, meetingRows(51)),
                                         ScriptedAnswer::json(500, "{}")});
    complete(model().loadMeetingHistory());
    EXPECT_EQ(model().meetings.get().size(), 50u);
    EXPECT_TRUE(model().hasMoreMeetings.get());
    EXPECT_EQ(requestsTo("/meetings").at(0).target, "/meetings?limit=51&offset=0");

    // Every row of the further page is known already: none is added and the list ends.
    complete(model().history().loadMoreMeetingHistory());
    EXPECT_EQ(requestsTo("/meetings").at(1).target, "/meetings?limit=51&offset=50");
    EXPECT_EQ(model().meetings.get().size(), 50u);
    EXPECT_FALSE(model().hasMoreMeetings.get());

    model().hasMoreMeetings.set(true);
    complete(model().history().loadMoreMeetingHistory());
    EXPECT_EQ(model().meetingHistoryLoadMoreError.get(), "Could not load more meetings.");
    EXPECT_EQ(model().meetings.get().size(), 50u);
    EXPECT_FALSE(model().isLoadingMoreMeetings.get());
}

TEST_F(MeetingHistoryListTests, FreeTextAndANameFilterInOrModeGoThroughTheSearchIntact)
{
    backend->script("GET", "/meetings/search", {ScriptedAnswer::json(200, meetingRows(2))});
    model().meetingSearchText.set("  R&D = +1 #2 ");
    auto filters = model().meetingSearchFilters.get();
    filters.name = "Ops & Co";
    filters.nameMode = MeetingSearchTermMode::or_;
    model().meetingSearchFilters.set(filters);
    complete(model().loadMeetingHistory());
    ASSERT_EQ(requestsTo("/meetings/search").size(), 1u);
    EXPECT_EQ(queryItems(requestsTo("/meetings/search").at(0).target),
              (QueryItems{{"limit", "51"}, {"offset", "0"}, {"query", "R&D = +1 #2"}, {"query_mode", "and"},
                          {"name", "Ops & Co"}, {"name_mode", "or"}}));
    EXPECT_EQ(model().meetings.get().size(), 2u);
    EXPECT_TRUE(requestsTo("/meetings").empty());
}

TEST_F(MeetingHistoryListTests, AModeAloneIsNoFilterAndBlankTextNoQuery)
{
    MeetingHistorySearchFilters filters;
    filters.nameMode = MeetingSearchTermMode::or_;
    filters.purpose = " \n";
    EXPECT_FALSE(filters.isActive());
    filters.endDate = "2024-06-01";
    EXPECT_TRUE(filters.isActive());

    backend->script("GET", "/meetings", {ScriptedAnswer::json(200, meetingRows(1))});
    model().meetingSearchText.set("   ");
    complete(model().loadMeetingHistory());
    EXPECT_EQ(requestsTo("/meetings").size(), 1u);
    EXPECT_TRUE(requestsTo("/meetings/search").empty());
}

TEST_F(MeetingHistoryListTests, AFilterChangeWhileAPageIsInFlightDropsThatPage)
{
    backend->script("GET", "/meetings", {ScriptedAnswer::json(200, meetingRows(3)).after(1s)});
    StartedTask<void> load(model().loadMeetingHistory());
    waitFor([&] { return requestsTo("/meetings").size() == 1; });
    auto filters = model().meetingSearchFilters.get();
    filters.processing = MeetingProcessingFilter::complete;
    model().meetingSearchFilters.set(filters);
    env.fastForwardBy(1s);
    waitFor([&] { return load.done(); });
    EXPECT_TRUE(model().meetings.get().empty());
    EXPECT_TRUE(model().isLoadingMeetings.get());
}

TEST_F(MeetingHistoryListTests, ThreeKeystrokesAHundredMillisecondsApartGiveOneLoadAfterTheLast)
{
    backend->script("GET", "/meetings/search", {ScriptedAnswer::json(200, meetingRows(1))});
    for (const char* text : {"s", "st", "sta"}) {
        ++model().history().meetingHistoryRequestGeneration;
        model().meetingSearchText.set(text);
        model().history().triggerMeetingSearch();
        env.fastForwardBy(100ms);
        env.runUntilIdle();
    }
    EXPECT_TRUE(requestsTo("/meetings/search").empty());
    env.fastForwardBy(199ms);
    env.runUntilIdle();
    EXPECT_TRUE(requestsTo("/meetings/search").empty());
    env.fastForwardBy(1ms);
    waitFor([&] { return model().meetings.get().size() == 1; });
    ASSERT_EQ(requestsTo("/meetings/search").size(), 1u);
    EXPECT_EQ(queryItems(requestsTo("/meetings/search").at(0).target).at(2).second, "sta");
}

TEST_F(MeetingHistoryListTests, TheCollapsedSidebarIsRememberedForTheNextSession)
{
    EXPECT_FALSE(model().isSidebarCollapsed.get());
    model().history().setSidebarCollapsed(true);
    EXPECT_EQ(platform::environment().userDefaults->standard()->value("liveTranscription.sidebarCollapsed"),
              boost::json::value(true));
    auto next = meeting::LiveTranscriptionViewModel::make({&client(), engines, {}});
    EXPECT_TRUE(next->isSidebarCollapsed.get());
}

// A history read whose answer comes after its recorder was let go: the waiting frame ends
// without touching the gone recorder, and a recorder made since keeps its own values.
struct LateReadRow {
    const char* name;
    const char* method;
    const char* path;
    std::function<boost::asio::awaitable<void>(meeting::LiveTranscriptionViewModel&)> read;
};

class HistoryReadAfterRelease : public MeetingHistoryTest, public ::testing::WithParamInterface<LateReadRow> {};

TEST_P(HistoryReadAfterRelease, TheLateAnswerTouchesNoGoneRecorder)
{
    const auto& row = GetParam();
    backend->script("GET", "/meetings", {ScriptedAnswer::json(200, meetingRows(51))});
    complete(model().loadMeetingHistory());
    model().selectedMeetingId.set("m0");
    backend->script(row.method, row.path, {ScriptedAnswer::json(200, "{}").after(1s)});
    const auto asked = backend->requestCount();
    StartedTask<void> read(row.read(model()));
    waitFor([&] { return backend->requestCount() == asked + 1; });
    // Gone and its memory freed: the recorder made next may take its place.
    ASSERT_TRUE(releaseModel().expired());
    auto& next = model();
    next.isLoadingMeetings.set(true);
    next.isLoadingMoreMeetings.set(true);
    next.isViewingPastMeeting.set(true);
    env.fastForwardBy(1s);
    waitFor([&] { return read.done(); });
    EXPECT_FALSE(read.failed());
    EXPECT_TRUE(next.isLoadingMeetings.get());
    EXPECT_TRUE(next.isLoadingMoreMeetings.get());
    EXPECT_TRUE(next.isViewingPastMeeting.get());
    EXPECT_TRUE(next.meetings.get().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Reads, HistoryReadAfterRelease,
    ::testing::Values(
        LateReadRow{"firstPage", "GET", "/meetings", [](auto& model) { return model.loadMeetingHistory(); }},
        LateReadRow{"furtherPage", "GET", "/meetings", [](auto& model) { return model.history().loadMoreMeetingHistory(); }},
        LateReadRow{"opening", "GET", "/meetings/m0", [](auto& model) { return model.selectMeeting("m0"); }},
        LateReadRow{"deleting", "DELETE", "/meetings/m0", [](auto& model) { return model.deleteMeeting("m0"); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace nuvlo::testing
