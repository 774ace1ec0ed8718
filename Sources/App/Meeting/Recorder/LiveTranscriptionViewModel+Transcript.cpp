// Backend segments and stored transcripts as lines on the meeting's timeline, and a re-transcribed
// window spliced into its source's transcript; the splice flag drops 150 ms after each window.
#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Transcript/TranscriptSegmentLine.h"
#include "App/Meeting/Transcript/TranscriptTimelineSplice.h"
#include "Platform/Runtime/Sleep.h"

namespace nuvlo::meeting {

namespace {

std::vector<TranscriptionLine> segmentLinesAt(const boost::json::array& segments, AudioSource source, double offset)
{
    std::vector<TranscriptionLine> lines;
    for (const auto& segment : segments)
        if (auto line = TranscriptSegmentLine::make(segment, source, offset))
            lines.push_back(std::move(*line));
    return lines;
}

double sourceStartOffset(const std::map<AudioSource, double>& offsets, AudioSource source)
{
    const auto offset = offsets.find(source);
    return offset == offsets.end() ? 0 : offset->second;
}

} // namespace

std::vector<TranscriptionLine> LiveTranscriptionViewModel::linesFromPostProcessingSegments(const boost::json::array& segments,
                                                                                         AudioSource source) const
{
    return segmentLinesAt(segments, source, sourceStartOffset(postProcessing_->postProcessingSourceStartOffsets, source));
}

void LiveTranscriptionViewModel::applyWindowedRetranscription(const boost::json::array& segments, AudioSource source,
                                                              double start, double end)
{
    spliceWindow(segments, source, start, end, 0);
}

void LiveTranscriptionViewModel::spliceWindow(const boost::json::array& segments, AudioSource source, double start,
                                              double end, double shift)
{
    const double offset = shift + sourceStartOffset(postProcessing_->postProcessingSourceStartOffsets, source);
    auto lines = segmentLinesAt(segments, source, offset);
    isApplyingWindowedRetranscription.set(true);
    auto& transcript = source == AudioSource::systemAudio ? systemAudioTranscript : microphoneTranscript;
    transcript.set(TranscriptTimelineSplice::spliceByRange(transcript.get(), std::move(lines), start + offset, end + offset));
    updateCombinedTranscript();
    tasks_.spawn("window splice flag", [](std::weak_ptr<LiveTranscriptionViewModel> weak) -> boost::asio::awaitable<void> {
        // A cancelled wait clears the flag too.
        co_await runtime::sleepFor(std::chrono::milliseconds(150));
        if (auto self = weak.lock())
            self->isApplyingWindowedRetranscription.set(false);
    }(weak_from_this()));
}

} // namespace nuvlo::meeting
