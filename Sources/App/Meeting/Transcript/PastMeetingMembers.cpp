#include "App/Meeting/Transcript/PastMeetingMembers.h"

#include <fmt/format.h>

#include "App/Meeting/Transcript/RecordingPartIndex.h"
#include "App/Meeting/Transcript/TranscriptSegmentCoalescer.h"
#include "App/Meeting/Transcript/TranscriptWhitespace.h"
#include "Support/SharedDateFormatters.h"
#include "Support/UUIDText.h"

namespace nuvlo::meeting {

AudioSource PastMeetingMembers::source(const std::optional<std::string>& text)
{
    if (!text)
        return AudioSource::systemAudio;
    std::string lower = *text;
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower == "microphone" ? AudioSource::microphone : AudioSource::systemAudio;
}

std::optional<runtime::WallTime> PastMeetingMembers::startDate(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    auto date = SharedDateFormatters::internetDateTimeWithFractionalSeconds().parse(*text);
    if (!date)
        date = SharedDateFormatters::internetDateTime().parse(*text);
    return date ? date->timePoint() : std::nullopt;
}

std::vector<TranscriptionLine> PastMeetingMembers::lines(const std::optional<BackendMeetingTranscript>& transcript,
                                                         AudioSource source, double startOffset, bool isPostProcessed)
{
    if (!transcript)
        return {};
    std::vector<TranscriptionLine> lines;
    for (const auto& segment : transcript->segments) {
        TranscriptionLine line;
        line.id = newUUIDText();
        line.text = segment.text;
        line.speakerID = segment.speakerValue ? segment.speakerValue->stringValue() : std::nullopt;
        line.isInterim = segment.isInterim.value_or(false);
        line.start = fmt::format("{:.2f}", startOffset + segment.start);
        line.end = fmt::format("{:.2f}", startOffset + segment.end);
        line.diff = segment.end - segment.start;
        line.timelineStartSeconds = startOffset + segment.start;
        line.timelineEndSeconds = startOffset + segment.end;
        line.source = source;
        line.lineComplete = true;
        lines.push_back(std::move(line));
    }
    if (isPostProcessed)
        return lines;
    return TranscriptSegmentCoalescer::coalesce(lines, 5, 2.0, TranscriptWhitespace::normalize);
}

GroupedTranscriptMerge::MemberInput PastMeetingMembers::input(const MeetingMember& member,
                                                              const std::optional<BackendMeetingTranscript>& transcript)
{
    const auto memberSource = source(member.source);
    const auto part = RecordingPartIndex::of(member.recordingPartIndex.value_or(0)).value_or(0);
    return {memberSource, part, startDate(member.startTime), lines(transcript, memberSource, 0, member.isPostProcessed)};
}

} // namespace nuvlo::meeting
