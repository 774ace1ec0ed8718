#include "App/Meeting/Transcript/PastMeetingMembers.h"

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Support/SharedDateFormatters.h"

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
                                                         AudioSource source, bool isPostProcessed)
{
    return LiveTranscriptionViewModel::linesFromTranscript(transcript, source, 0, isPostProcessed);
}

GroupedTranscriptMerge::MemberInput PastMeetingMembers::input(const MeetingMember& member,
                                                              const std::optional<BackendMeetingTranscript>& transcript)
{
    const auto memberSource = source(member.source);
    return {memberSource, static_cast<int>(member.recordingPartIndex.value_or(0)), startDate(member.startTime),
            lines(transcript, memberSource, member.isPostProcessed)};
}

} // namespace nuvlo::meeting
