// One meeting of the history as the meeting pages show it, with its display texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Bridge/AnalysisSummaryDTO.h"
#include "App/Meeting/Bridge/MeetingMemberDTO.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct MeetingListItemDTO {
    std::string id;
    std::string name;
    std::optional<std::string> purpose;
    std::vector<std::string> participants;
    std::string startTime;
    std::optional<std::string> endTime;
    std::optional<double> durationSeconds;
    bool isPostProcessed = false;
    std::optional<AnalysisSummaryDTO> analysisSummary;
    std::optional<std::string> sessionId;
    std::optional<std::string> audioSource;
    std::optional<std::vector<MeetingMemberDTO>> members;
    std::string formattedDate;
    std::string shortFormattedDuration;
    std::string relativeDateString;

    bool operator==(const MeetingListItemDTO&) const = default;

    static constexpr auto fields()
    {
        using T = MeetingListItemDTO;
        return json::fields(json::required("id", &T::id), json::required("name", &T::name),
                            json::optional("purpose", &T::purpose), json::required("participants", &T::participants),
                            json::required("startTime", &T::startTime), json::optional("endTime", &T::endTime),
                            json::optional("durationSeconds", &T::durationSeconds),
                            json::required("isPostProcessed", &T::isPostProcessed),
                            json::optional("analysisSummary", &T::analysisSummary),
                            json::optional("sessionId", &T::sessionId), json::optional("audioSource", &T::audioSource),
                            json::optional("members", &T::members), json::required("formattedDate", &T::formattedDate),
                            json::required("shortFormattedDuration", &T::shortFormattedDuration),
                            json::required("relativeDateString", &T::relativeDateString));
    }
};

} // namespace nuvlo::meeting
