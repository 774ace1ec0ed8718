// The per-field filters of the meeting history search, with how the words of each term combine.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"
#include "Platform/JSON/RawTextEnum.h"
#include "Support/TextChecks.h"

namespace nuvlo {

enum class MeetingSearchTermMode { and_, or_ };
enum class MeetingProcessingFilter { any, complete, incomplete };
enum class MeetingAnalysisFilter { any, hasAnalysis, noAnalysis };

constexpr std::array<json::RawCase<MeetingSearchTermMode>, 2> rawCases(MeetingSearchTermMode)
{
    return {{{MeetingSearchTermMode::and_, "and"}, {MeetingSearchTermMode::or_, "or"}}};
}

constexpr std::array<json::RawCase<MeetingProcessingFilter>, 3> rawCases(MeetingProcessingFilter)
{
    using F = MeetingProcessingFilter;
    return {{{F::any, "any"}, {F::complete, "complete"}, {F::incomplete, "incomplete"}}};
}

constexpr std::array<json::RawCase<MeetingAnalysisFilter>, 3> rawCases(MeetingAnalysisFilter)
{
    using F = MeetingAnalysisFilter;
    return {{{F::any, "any"}, {F::hasAnalysis, "has_analysis"}, {F::noAnalysis, "no_analysis"}}};
}

struct MeetingHistorySearchFilters {
    MeetingSearchTermMode queryMode = MeetingSearchTermMode::and_;
    std::string name;
    MeetingSearchTermMode nameMode = MeetingSearchTermMode::and_;
    std::string purpose;
    MeetingSearchTermMode purposeMode = MeetingSearchTermMode::and_;
    std::string participants;
    MeetingSearchTermMode participantsMode = MeetingSearchTermMode::and_;
    std::string transcript;
    MeetingSearchTermMode transcriptMode = MeetingSearchTermMode::and_;
    std::string source;
    MeetingSearchTermMode sourceMode = MeetingSearchTermMode::and_;
    // Day texts, passed on unchanged.
    std::optional<std::string> startDate;
    std::optional<std::string> endDate;
    MeetingProcessingFilter processing = MeetingProcessingFilter::any;
    MeetingAnalysisFilter analysis = MeetingAnalysisFilter::any;

    // Some term, date or restriction is set; the modes alone do not count.
    bool isActive() const
    {
        for (const auto* term : {&name, &purpose, &participants, &transcript, &source})
            if (!isBlank(*term))
                return true;
        return startDate || endDate || processing != MeetingProcessingFilter::any
            || analysis != MeetingAnalysisFilter::any;
    }

    static constexpr auto fields()
    {
        using T = MeetingHistorySearchFilters;
        return json::fields(json::required("queryMode", &T::queryMode), json::required("name", &T::name),
                            json::required("nameMode", &T::nameMode), json::required("purpose", &T::purpose),
                            json::required("purposeMode", &T::purposeMode),
                            json::required("participants", &T::participants),
                            json::required("participantsMode", &T::participantsMode),
                            json::required("transcript", &T::transcript),
                            json::required("transcriptMode", &T::transcriptMode), json::required("source", &T::source),
                            json::required("sourceMode", &T::sourceMode), json::optional("startDate", &T::startDate),
                            json::optional("endDate", &T::endDate), json::required("processing", &T::processing),
                            json::required("analysis", &T::analysis));
    }
};

} // namespace nuvlo
