// One meeting of the history, with the two display texts that history lists show.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Models/AnalysisSummary.h"
#include "Models/MeetingMember.h"
#include "Platform/JSON/Fields.h"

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

    static constexpr auto fields()
    {
        using T = MeetingListItem;
        return json::fields(json::required("id", &T::id),
                            json::required("name", &T::name),
                            json::optional("purpose", &T::purpose),
                            json::required("participants", &T::participants),
                            json::required("start_time", &T::startTime),
                            json::optional("end_time", &T::endTime),
                            json::optional("duration_seconds", &T::durationSeconds),
                            json::optional("audio_path", &T::audioPath),
                            json::optional("transcript_path", &T::transcriptPath),
                            json::required("is_post_processed", &T::isPostProcessed),
                            json::optional("analysis_summary", &T::analysisSummary),
                            json::optional("session_id", &T::sessionId),
                            json::optional("audio_source", &T::audioSource),
                            json::optional("members", &T::members));
    }
};

} // namespace nuvlo
