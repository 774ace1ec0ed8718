// The meeting history list: the first page, further pages, the debounced search and the sidebar's
// collapsed state. An answer counts only under the request generation it was asked under.
#include <chrono>
#include <unordered_set>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/UserDefaults.h"
#include "Services/Meetings/MeetingsAPI.h"
#include "Support/TextChecks.h"

namespace nuvlo::meeting {

boost::asio::awaitable<LiveTranscriptionViewModel::MeetingHistoryPage> LiveTranscriptionViewModel::fetchMeetingHistoryPage(
    std::string query, MeetingHistorySearchFilters filters, std::int64_t offset)
{
    // One row more than a page only tells whether another page exists.
    constexpr std::int64_t limit = meetingHistoryPageSize + 1;
    std::vector<MeetingListItem> rows;
    if (!query.empty() || filters.isActive()) {
        auto search = searchMeetings(client(), std::move(query), std::move(filters), limit, offset);
        rows = co_await std::move(search);
    } else {
        auto list = listMeetings(client(), limit, offset);
        rows = co_await std::move(list);
    }
    MeetingHistoryPage page;
    page.hasMore = rows.size() > static_cast<std::size_t>(meetingHistoryPageSize);
    if (page.hasMore)
        rows.resize(meetingHistoryPageSize);
    page.meetings = std::move(rows);
    co_return page;
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadMeetingHistory()
{
    const auto generation = ++meetingHistoryRequestGeneration;
    isLoadingMeetings.set(true);
    isLoadingMoreMeetings.set(false);
    meetingHistoryLoadMoreError.set(std::nullopt);
    const auto filters = meetingSearchFilters.get();
    std::optional<MeetingHistoryPage> page;
    try {
        auto fetch = fetchMeetingHistoryPage(std::string(trimmingWhiteSpace(meetingSearchText.get())), filters, 0);
        page = co_await std::move(fetch);
    } catch (const std::exception&) {
    }
    if (meetingHistoryRequestGeneration != generation)
        co_return;
    if (!page) {
        meetings.set({});
        hasMoreMeetings.set(false);
        isLoadingMeetings.set(false);
        co_return;
    }
    if (!(meetingSearchFilters.get() == filters))
        co_return;
    meetings.set(std::move(page->meetings));
    hasMoreMeetings.set(page->hasMore);
    isLoadingMeetings.set(false);
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadMoreMeetingHistory()
{
    if (isLoadingMeetings.get() || isLoadingMoreMeetings.get() || !hasMoreMeetings.get())
        co_return;
    const auto generation = meetingHistoryRequestGeneration;
    const std::string query(trimmingWhiteSpace(meetingSearchText.get()));
    const auto filters = meetingSearchFilters.get();
    isLoadingMoreMeetings.set(true);
    meetingHistoryLoadMoreError.set(std::nullopt);
    std::optional<MeetingHistoryPage> page;
    try {
        auto fetch = fetchMeetingHistoryPage(query, filters, static_cast<std::int64_t>(meetings.get().size()));
        page = co_await std::move(fetch);
    } catch (const std::exception&) {
    }
    if (meetingHistoryRequestGeneration != generation)
        co_return;
    if (!page) {
        meetingHistoryLoadMoreError.set("Could not load more meetings.");
        isLoadingMoreMeetings.set(false);
        co_return;
    }
    if (trimmingWhiteSpace(meetingSearchText.get()) != query || !(meetingSearchFilters.get() == filters))
        co_return;
    std::unordered_set<std::string> known;
    for (const auto& row : meetings.get())
        known.insert(row.id);
    auto rows = meetings.get();
    bool keptAny = false;
    for (auto& row : page->meetings)
        if (!known.contains(row.id)) {
            rows.push_back(std::move(row));
            keptAny = true;
        }
    meetings.set(std::move(rows));
    hasMoreMeetings.set(page->hasMore && keptAny);
    isLoadingMoreMeetings.set(false);
}

void LiveTranscriptionViewModel::triggerMeetingSearch()
{
    if (meetingSearchTask_)
        tasks_.cancel(*meetingSearchTask_);
    meetingSearchTask_ = tasks_.spawn("meeting search", meetingSearchAfterDebounce(weak_from_this()));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::meetingSearchAfterDebounce(std::weak_ptr<LiveTranscriptionViewModel> weak)
{
    const bool waited = co_await runtime::sleepFor(
        std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(meetingSearchDebounceSeconds)));
    auto self = weak.lock();
    if (!waited || !self)
        co_return;
    auto load = self->loadMeetingHistory();
    co_await std::move(load);
}

void LiveTranscriptionViewModel::setSidebarCollapsed(bool collapsed)
{
    isSidebarCollapsed.set(collapsed);
    platform::environment().userDefaults->standard()->set(sidebarCollapsedKey, collapsed);
}

bool LiveTranscriptionViewModel::storedSidebarCollapsed()
{
    return platform::environment().userDefaults->standard()->boolean(sidebarCollapsedKey);
}

} // namespace nuvlo::meeting
