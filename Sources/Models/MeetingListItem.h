// One meeting of the history, with the two display texts that history lists show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "Models/AnalysisSummary.h"
#include "Models/MeetingMember.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct MeetingListItem {
    std::string id;
    std::string name;
    std::optional<std::string> purpose;
    std::vector<std::string> participants;
    std::string startTime;
    std::optional<std::string> endTime;
    std::optional<double> durationSeconds;
    std::optional<std::string> audioPath;
    std::optional<std::string> transcriptPath;
    bool isPostProcessed = false;
    std::optional<AnalysisSummary> analysisSummary;
    std::optional<std::string> sessionId;
    std::optional<std::string> audioSource;
    std::optional<std::vector<MeetingMember>> members;

    // "42s" below a minute, else whole minutes ("61m"); "—" without a duration.
    std::string shortFormattedDuration() const;
    // The start in the relative form when it carries a zone, else in the user's date style.
    std::string relativeDateString() const;

    static MeetingListItem decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const MeetingListItem&, const MeetingListItem&) = default;
};

} // namespace nuvlo
