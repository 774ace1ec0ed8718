// The meeting history: the list in pages of 50 with its debounced search (answers of an
// outdated request dropped), the sidebar's collapsed state, opening a past meeting (single or
// grouped), saving its edited details and deleting one. Its published values are the session's;
// its request generation, pending search and save, and tasks are its own. Main thread only.
// Made with std::make_shared; its tasks hold it weakly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "App/Meeting/Transcript/AudioSource.h"
#include "Models/AnalysisMetadataEntry.h"
#include "Models/MeetingHistorySearchFilters.h"
#include "Models/MeetingListItem.h"
#include "Models/MeetingMember.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/SessionGuard.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {
class APIClient;
}

namespace nuvlo::meeting {

class MeetingHistorySession;
struct MeetingHistoryValues;

class MeetingHistory : public std::enable_shared_from_this<MeetingHistory> {
public:
    static constexpr int meetingHistoryPageSize = 50;
    static constexpr double meetingSearchDebounceSeconds = 0.3;
    static constexpr const char* sidebarCollapsedKey = "liveTranscription.sidebarCollapsed";
    // The metadata of the opened meeting, saved 750 ms after the last edit.
    static constexpr double meetingMetadataSaveDelaySeconds = 0.75;

    // The analysis' values that opening a meeting resets: the session publishes them, the analysis
    // then loads the meeting's.
    struct AnalysisValues {
        runtime::Observable<bool>& analysisJustCompleted;
        runtime::Observable<std::vector<AnalysisMetadataEntry>>& analysisHistory;
        runtime::Observable<bool>& isLoadingAnalysisHistory;
    };

    // Opening a meeting empties the analyses shown, which the analysis then loads.
    MeetingHistory(MeetingHistorySession& session, MeetingHistoryValues& values, AnalysisValues analysisValues);
    MeetingHistory(const MeetingHistory&) = delete;
    MeetingHistory& operator=(const MeetingHistory&) = delete;

    // The list and its search.
    boost::asio::awaitable<void> loadMeetingHistory();
    boost::asio::awaitable<void> loadMoreMeetingHistory();
    void triggerMeetingSearch();
    void setSidebarCollapsed(bool collapsed);
    static bool storedSidebarCollapsed();
    std::uint64_t meetingHistoryRequestGeneration = 0;

    // Opening past meetings, single or grouped.
    boost::asio::awaitable<void> selectMeeting(std::string meetingId);
    void autoViewJustFinishedSession();

    // The opened meeting's details and deleting a meeting.
    void scheduleMeetingMetadataSave();
    // The comma-separated names, each trimmed, empty ones left out, in order.
    static std::vector<std::string> participantNames(const std::string& text);
    boost::asio::awaitable<void> deleteMeeting(std::string id);

private:
    struct MeetingHistoryPage {
        std::vector<MeetingListItem> meetings;
        bool hasMore = false;
    };
    boost::asio::awaitable<MeetingHistoryPage> fetchMeetingHistoryPage(std::string query, MeetingHistorySearchFilters filters,
                                                                       std::int64_t offset);
    // `opened` is the shown meeting's session that the opening began: its answers count only while
    // it is current.
    void applyFailedMeetingLoad(const runtime::SessionTicket& opened);
    boost::asio::awaitable<void> loadGroupedMeeting(std::string representativeId, std::vector<MeetingMember> members,
                                                    std::string displayName, runtime::SessionTicket opened);
    void startDeferredImprovement(const std::string& meetingId, const MeetingListItem& metadata, AudioSource source);
    static boost::asio::awaitable<void> meetingSearchAfterDebounce(std::weak_ptr<MeetingHistory> weak);
    static boost::asio::awaitable<void> saveMeetingMetadata(std::weak_ptr<MeetingHistory> weak, APIClient* client,
                                                            std::string meetingId, std::string name,
                                                            std::optional<std::string> purpose,
                                                            std::vector<std::string> participants);

    MeetingHistorySession& session_;
    MeetingHistoryValues& values_;
    AnalysisValues analysisValues_;
    std::optional<runtime::TaskId> meetingSearchTask_;
    std::optional<runtime::TaskId> meetingMetadataSaveTask_;
    runtime::TaskScope tasks_{"MeetingHistory"};
};

} // namespace nuvlo::meeting
