// The meeting history and the selected meeting's stored analyses as the meeting pages list them,
// with their dates in the user's date style.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "App/Meeting/Bridge/AnalysisMetadataEntryDTO.h"
#include "App/Meeting/Bridge/MeetingListItemDTO.h"
#include "Models/AnalysisMetadataEntry.h"
#include "Models/MeetingListItem.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo::meeting {

struct MeetingHistoryDTOBuilder {
    // One row per entry, in order; each reads the date style anew.
    static std::vector<MeetingListItemDTO> history(const std::vector<MeetingListItem>& meetings);
    static std::vector<AnalysisMetadataEntryDTO> analysisHistory(const std::vector<AnalysisMetadataEntry>& entries);

    static MeetingListItemDTO row(const MeetingListItem& meeting, DateDisplayStyle style);
    static AnalysisMetadataEntryDTO analysisRow(const AnalysisMetadataEntry& entry, DateDisplayStyle style);
    // A time without zone is read as UTC: "Z" is added unless it ends in "Z" or a numeric offset.
    static std::string normalizedTimestamp(std::string_view timestamp);
    // The modes by their display names, joined with ", ".
    static std::string modesDisplay(const std::vector<std::string>& modes);
    // The last two "-" pieces of the identifier, or the identifier when it has no "-".
    static std::string shortModelName(const std::string& modelUsed);
};

} // namespace nuvlo::meeting
