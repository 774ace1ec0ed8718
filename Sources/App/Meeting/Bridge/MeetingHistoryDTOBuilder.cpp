#include "App/Meeting/Bridge/MeetingHistoryDTOBuilder.h"

#include <memory>
#include <stdexcept>

#include <boost/algorithm/string/join.hpp>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "App/Meeting/Bridge/FiniteNumber.h"
#include "Support/DateFormattingUtils.h"

namespace nuvlo::meeting {

namespace {

const icu::RegexPattern& trailingOffsetPattern()
{
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError where{};
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8("[+-]\\d{2}:?\\d{2}$"), 0, where, status));
        if (U_FAILURE(status))
            throw std::logic_error("the time offset pattern does not compile");
        return compiled;
    }();
    return *pattern;
}

bool endsInOffset(std::string_view text)
{
    const auto unicode = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(trailingOffsetPattern().matcher(unicode, status));
    const bool found = U_SUCCESS(status) && matcher->find(0, status);
    return found && U_SUCCESS(status);
}

// The first letter of each space-separated word in capitals, the rest in small letters.
std::string wordsCapitalized(const std::string& mode)
{
    const auto text = icu::UnicodeString::fromUTF8(mode);
    icu::UnicodeString shown;
    bool wordStart = true;
    for (int32_t at = 0; at < text.length();) {
        const UChar32 c = text.char32At(at);
        icu::UnicodeString character(c);
        shown += wordStart ? character.toUpper() : character.toLower();
        wordStart = c == ' ';
        at = text.moveIndex32(at, 1);
    }
    std::string result;
    return shown.toUTF8String(result);
}

std::string modeDisplayName(const std::string& mode)
{
    static const std::pair<std::string_view, std::string_view> names[] = {
        {"action_items", "Action Items"},   {"summary", "Summary"},
        {"decisions", "Decisions"},         {"questions_answers", "Q&A"},
        {"sentiment_analysis", "Sentiment"}, {"custom_analysis", "Custom"},
    };
    for (const auto& [stored, shown] : names)
        if (mode == stored)
            return std::string(shown);
    return wordsCapitalized(mode);
}

MeetingMemberDTO memberRow(const MeetingMember& member)
{
    return {.id = member.id,
            .source = member.source,
            .isPostProcessed = member.isPostProcessed,
            .startTime = member.startTime,
            .durationSeconds = finiteOrAbsent(member.durationSeconds),
            .timelineOffsetSeconds = finiteOrAbsent(member.timelineOffsetSeconds),
            .recordingPartIndex = member.recordingPartIndex};
}

std::optional<AnalysisSummaryDTO> summaryRow(const std::optional<AnalysisSummary>& summary)
{
    if (!summary)
        return std::nullopt;
    return AnalysisSummaryDTO{summary->count, summary->latestFilename, summary->latestTimestamp,
                              summary->pendingActionCount};
}

std::optional<std::vector<MeetingMemberDTO>> memberRows(const std::optional<std::vector<MeetingMember>>& members)
{
    if (!members)
        return std::nullopt;
    std::vector<MeetingMemberDTO> rows;
    rows.reserve(members->size());
    for (const auto& member : *members)
        rows.push_back(memberRow(member));
    return rows;
}

} // namespace

std::vector<MeetingListItemDTO> MeetingHistoryDTOBuilder::history(const std::vector<MeetingListItem>& meetings)
{
    std::vector<MeetingListItemDTO> rows;
    rows.reserve(meetings.size());
    for (const auto& meeting : meetings)
        rows.push_back(row(meeting, DateDisplayPreferenceStore::shared().style().get()));
    return rows;
}

std::vector<AnalysisMetadataEntryDTO> MeetingHistoryDTOBuilder::analysisHistory(
    const std::vector<AnalysisMetadataEntry>& entries)
{
    std::vector<AnalysisMetadataEntryDTO> rows;
    rows.reserve(entries.size());
    for (const auto& entry : entries)
        rows.push_back(analysisRow(entry, DateDisplayPreferenceStore::shared().style().get()));
    return rows;
}

MeetingListItemDTO MeetingHistoryDTOBuilder::row(const MeetingListItem& meeting, DateDisplayStyle style)
{
    return {.id = meeting.id,
            .name = meeting.name,
            .purpose = meeting.purpose,
            .participants = meeting.participants,
            .startTime = meeting.startTime,
            .endTime = meeting.endTime,
            .durationSeconds = finiteOrAbsent(meeting.durationSeconds),
            .isPostProcessed = meeting.isPostProcessed,
            .analysisSummary = summaryRow(meeting.analysisSummary),
            .sessionId = meeting.sessionId,
            .audioSource = meeting.audioSource,
            .members = memberRows(meeting.members),
            .formattedDate = DateFormattingUtils::formatTimestamp(meeting.startTime, style),
            .shortFormattedDuration = meeting.shortFormattedDuration(),
            .relativeDateString = meeting.relativeDateString()};
}

AnalysisMetadataEntryDTO MeetingHistoryDTOBuilder::analysisRow(const AnalysisMetadataEntry& entry, DateDisplayStyle style)
{
    return {.timestamp = entry.timestamp,
            .filename = entry.filename,
            .modes = entry.modes,
            .modelUsed = entry.modelUsed,
            .formattedDate = DateFormattingUtils::formatTimestamp(normalizedTimestamp(entry.timestamp), style),
            .modesDisplay = modesDisplay(entry.modes),
            .shortModelName = shortModelName(entry.modelUsed)};
}

std::string MeetingHistoryDTOBuilder::normalizedTimestamp(std::string_view timestamp)
{
    if (timestamp.ends_with('Z') || endsInOffset(timestamp))
        return std::string(timestamp);
    return std::string(timestamp) + "Z";
}

std::string MeetingHistoryDTOBuilder::modesDisplay(const std::vector<std::string>& modes)
{
    std::vector<std::string> shown;
    shown.reserve(modes.size());
    for (const auto& mode : modes)
        shown.push_back(modeDisplayName(mode));
    return boost::algorithm::join(shown, ", ");
}

std::string MeetingHistoryDTOBuilder::shortModelName(const std::string& modelUsed)
{
    const auto last = modelUsed.rfind('-');
    if (last == std::string::npos || last == 0)
        return modelUsed;
    const auto secondLast = modelUsed.rfind('-', last - 1);
    return secondLast == std::string::npos ? modelUsed : modelUsed.substr(secondLast + 1);
}

} // namespace nuvlo::meeting
