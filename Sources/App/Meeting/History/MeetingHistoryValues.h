// What the page shows of the meeting history: the list with its paging and search, the sidebar,
// and the past meeting opened from it. The recorder publishes them; the history writes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Models/BackendMeetingTranscript.h"
#include "Models/MeetingHistorySearchFilters.h"
#include "Models/MeetingListItem.h"
#include "Platform/Runtime/Observable.h"

namespace nuvlo::meeting {

struct MeetingHistoryValues {
    runtime::Observable<std::optional<std::string>> selectedMeetingId;
    runtime::Observable<bool> isViewingPastMeeting{false};
    runtime::Observable<std::optional<BackendMeetingTranscript>> loadedMeetingTranscript;
    runtime::Observable<std::vector<MeetingListItem>> meetings;
    runtime::Observable<bool> isLoadingMeetings{false};
    runtime::Observable<bool> isLoadingMoreMeetings{false};
    runtime::Observable<bool> hasMoreMeetings{false};
    runtime::Observable<std::optional<std::string>> meetingHistoryLoadMoreError;
    runtime::Observable<std::string> meetingSearchText;
    runtime::Observable<MeetingHistorySearchFilters> meetingSearchFilters;
    runtime::Observable<bool> isSidebarCollapsed{false};
};

} // namespace nuvlo::meeting
