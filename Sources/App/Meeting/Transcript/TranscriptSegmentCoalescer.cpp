#include "App/Meeting/Transcript/TranscriptSegmentCoalescer.h"

#include "App/Meeting/Transcript/TranscriptSentenceBreak.h"

namespace nuvlo::meeting {

namespace {

TranscriptionLine emittedSegment(TranscriptionLine line, const std::function<std::string(const std::string&)>& normalize)
{
    line.text = normalize(line.text);
    line.isInterim = false;
    line.lineComplete = true;
    return line;
}

} // namespace

std::vector<TranscriptionLine> TranscriptSegmentCoalescer::coalesce(
    const std::vector<TranscriptionLine>& lines, int minWords, double silenceGapSeconds,
    const std::function<std::string(const std::string&)>& normalize)
{
    std::vector<TranscriptionLine> result;
    if (lines.empty())
        return result;
    auto current = lines.front();
    for (std::size_t index = 1; index < lines.size(); ++index) {
        const auto& next = lines[index];
        const double gap = next.timelineStartSeconds && current.timelineEndSeconds
                               ? *next.timelineStartSeconds - *current.timelineEndSeconds
                               : 0;
        if (TranscriptSentenceBreak::endsAtSentenceBoundary(current.text, minWords) || gap > silenceGapSeconds
            || current.speakerID != next.speakerID) {
            result.push_back(emittedSegment(std::move(current), normalize));
            current = next;
            continue;
        }
        current.text = normalize(current.text + " " + next.text);
        if (!current.timelineStartSeconds)
            current.timelineStartSeconds = next.timelineStartSeconds;
        if (next.timelineEndSeconds)
            current.timelineEndSeconds = next.timelineEndSeconds;
        current.end = next.end;
        current.diff.reset();
        if (current.timelineStartSeconds && current.timelineEndSeconds)
            current.diff = *current.timelineEndSeconds - *current.timelineStartSeconds;
    }
    result.push_back(emittedSegment(std::move(current), normalize));
    return result;
}

} // namespace nuvlo::meeting
