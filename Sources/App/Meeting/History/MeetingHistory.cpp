// The meeting history list: the first page, further pages, the debounced search and the sidebar's
// collapsed state. An answer counts only under the request generation it was asked under.
#include "App/Meeting/History/MeetingHistory.h"

#include <chrono>
#include <unordered_set>

#include "App/Meeting/History/MeetingHistorySession.h"
#include "App/Meeting/History/MeetingHistoryValues.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/UserDefaults.h"
#include "Services/Meetings/MeetingsAPI.h"
#include "Support/TextChecks.h"

namespace nuvlo::meeting {

MeetingHistory::MeetingHistory(MeetingHistorySession& session, MeetingHistoryValues& values, AnalysisValues analysisValues)
    : session_(session)
    , values_(values)
    , analysisValues_(analysisValues)
{
}

boost::asio::awaitable<MeetingHistory::MeetingHistoryPage> MeetingHistory::fetchMeetingHistoryPage(
    std::string query, MeetingHistorySearchFilters filters, std::int64_t offset)
{
    // One row more than a page only tells whether another page exists.
    constexpr std::int64_t limit = meetingHistoryPageSize + 1;
    std::vector<MeetingListItem> rows;
    if (!query.empty() || filters.isActive()) {
        auto search = searchMeetings(session_.client(), std::move(query), std::move(filters), limit, offset);
        rows = co_await std::move(search);
    } else {
        auto list = listMeetings(session_.client(), limit, offset);
        rows = co_await std::move(list);
    }
    MeetingHistoryPage page;
    page.hasMore = rows.size() > static_cast<std::size_t>(meetingHistoryPageSize);
    if (page.hasMore)
        rows.resize(meetingHistoryPageSize);
    page.meetings = std::move(rows);
    co_return page;
}

boost::asio::awaitable<void> MeetingHistory::loadMeetingHistory()
{
    // The recorder may be gone by the answer: nothing of it is touched then.
    const auto owner = weak_from_this();
    const auto generation = ++meetingHistoryRequestGeneration;
    values_.isLoadingMeetings.set(true);
    values_.isLoadingMoreMeetings.set(false);
    values_.meetingHistoryLoadMoreError.set(std::nullopt);
    const auto filters = values_.meetingSearchFilters.get();
    std::optional<MeetingHistoryPage> page;
    try {
        auto fetch = fetchMeetingHistoryPage(std::string(trimmingWhiteSpace(values_.meetingSearchText.get())), filters, 0);
        page = co_await std::move(fetch);
    } catch (const std::exception&) {
    }
    if (owner.expired() || meetingHistoryRequestGeneration != generation)
        co_return;
    if (!page) {
        values_.meetings.set({});
        values_.hasMoreMeetings.set(false);
        values_.isLoadingMeetings.set(false);
        co_return;
    }
    if (!(values_.meetingSearchFilters.get() == filters))
        co_return;
    values_.meetings.set(std::move(page->meetings));
    values_.hasMoreMeetings.set(page->hasMore);
    values_.isLoadingMeetings.set(false);
}

boost::asio::awaitable<void> MeetingHistory::loadMoreMeetingHistory()
{
    if (values_.isLoadingMeetings.get() || values_.isLoadingMoreMeetings.get() || !values_.hasMoreMeetings.get())
        co_return;
    const auto owner = weak_from_this();
    const auto generation = meetingHistoryRequestGeneration;
    const std::string query(trimmingWhiteSpace(values_.meetingSearchText.get()));
    const auto filters = values_.meetingSearchFilters.get();
    values_.isLoadingMoreMeetings.set(true);
    values_.meetingHistoryLoadMoreError.set(std::nullopt);
    std::optional<MeetingHistoryPage> page;
    try {
        auto fetch = fetchMeetingHistoryPage(query, filters, static_cast<std::int64_t>(values_.meetings.get().size()));
        page = co_await std::move(fetch);
    } catch (const std::exception&) {
    }
    if (owner.expired() || meetingHistoryRequestGeneration != generation)
        co_return;
    if (!page) {
        values_.meetingHistoryLoadMoreError.set("Could not load more meetings.");
        values_.isLoadingMoreMeetings.set(false);
        co_return;
    }
    if (trimmingWhiteSpace(values_.meetingSearchText.get()) != query || !(values_.meetingSearchFilters.get() == filters))
        co_return;
    std::unordered_set<std::string> known;
    for (const auto& row : values_.meetings.get())
        known.insert(row.id);
    auto rows = values_.meetings.get();
    bool keptAny = false;
    for (auto& row : page->meetings)
        if (!known.contains(row.id)) {
            rows.push_back(std::move(row));
            keptAny = true;
        }
    values_.meetings.set(std::move(rows));
    values_.hasMoreMeetings.set(page->hasMore && keptAny);
    values_.isLoadingMoreMeetings.set(false);
}

void MeetingHistory::triggerMeetingSearch()
{
    if (meetingSearchTask_)
        tasks_.cancel(*meetingSearchTask_);
    meetingSearchTask_ = tasks_.spawn("meeting search", meetingSearchAfterDebounce(weak_from_this()));
}

boost::asio::awaitable<void> MeetingHistory::meetingSearchAfterDebounce(std::weak_ptr<MeetingHistory> weak)
{
    const bool waited = co_await runtime::sleepFor(
        std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(meetingSearchDebounceSeconds)));
    auto self = weak.lock();
    if (!waited || !self)
        co_return;
    auto load = self->loadMeetingHistory();
    co_await std::move(load);
}

void MeetingHistory::setSidebarCollapsed(bool collapsed)
{
    values_.isSidebarCollapsed.set(collapsed);
    platform::environment().userDefaults->standard()->set(sidebarCollapsedKey, collapsed);
}

bool MeetingHistory::storedSidebarCollapsed()
{
    return platform::environment().userDefaults->standard()->boolean(sidebarCollapsedKey);
}

boost::asio::awaitable<void> MeetingHistory::deleteMeeting(std::string id)
{
    const auto owner = weak_from_this();
    bool deleted = false;
    try {
        auto request = nuvlo::deleteMeeting(session_.client(), id);
        co_await std::move(request);
        deleted = true;
    } catch (const std::exception&) {
    }
    if (!deleted || owner.expired())
        co_return;
    // The meeting a recording under way holds is not the one deleted: nothing of it is reset.
    if (values_.selectedMeetingId.get() == id && !session_.isRecordingUnderWay()) {
        auto fresh = session_.startNewMeeting();
        co_await std::move(fresh);
        if (owner.expired())
            co_return;
    }
    auto history = loadMeetingHistory();
    co_await std::move(history);
}

} // namespace nuvlo::meeting
