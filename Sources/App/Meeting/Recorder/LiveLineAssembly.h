// Live line assembly: each piece joins its source's open line until a sentence ends, the backend
// completes it or the recorder's line timer completes it; the combined list follows every change in
// time order, the changed and added lines taking their places in it. Made and owned by the
// recorder, on the transcripts it publishes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Recorder/CombinedTranscriptOrder.h"
#include "App/Meeting/Transcript/AudioSource.h"
#include "App/Meeting/Transcript/TranscriptionLine.h"

namespace nuvlo::meeting {

struct LiveTranscriptionValues;

class LiveLineAssembly {
public:
    // What joining changed in the sources, for the combined list to follow.
    struct Joined {
        std::vector<CombinedTranscriptOrder::Tail> tails;
        // Nothing but these tails changed any of the three transcripts since the combined one was made.
        bool inStep = false;
    };

    explicit LiveLineAssembly(LiveTranscriptionValues& values) : values_(values) {}

    // Joins `lines` to `source`'s transcript, the new ones placed `timelineOffset` on.
    Joined join(const std::vector<TranscriptionLine>& lines, AudioSource source, double timelineOffset);
    // In place while `joined` is in step; the combined list made again otherwise.
    void follow(const Joined& joined);
    void completeOpenLines();
    void updateCombinedTranscript();

private:
    CombinedTranscriptOrder::Versions transcriptVersions() const;
    std::optional<std::size_t> appendOneLiveLine(const TranscriptionLine& line, AudioSource source, double timelineOffset);
    static TranscriptionLine liveLineToAdd(const TranscriptionLine& line, AudioSource source, double offset);
    void changeCombined(const std::function<bool(std::vector<TranscriptionLine>&)>& change);

    LiveTranscriptionValues& values_;
    // Where each combined line stands in its source, so the live lines take their places in it.
    CombinedTranscriptOrder combinedOrder_;
};

} // namespace nuvlo::meeting
