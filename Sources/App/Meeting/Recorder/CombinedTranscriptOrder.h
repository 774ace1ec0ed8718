// Where each line of the combined live transcript stands in its source, kept beside it, so that
// lines changed or added at the end of a source take their places without both sources being
// copied and sorted again. The combined order is always that of a stable sort of the
// microphone's lines followed by the system audio's, by their time (lines without one last): the
// timeline start, else the start text in seconds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "App/Meeting/Transcript/AudioSource.h"
#include "App/Meeting/Transcript/TranscriptionLine.h"

namespace nuvlo::meeting {

class CombinedTranscriptOrder {
public:
    using Lines = std::vector<TranscriptionLine>;
    // The change counts of the microphone's, the system audio's and the combined transcript.
    using Versions = std::array<std::uint64_t, 3>;
    // The lines of one source from `from` on were changed in place (their times kept) or added
    // since it had `previousSize` lines.
    struct Tail {
        AudioSource source;
        std::size_t from;
        std::size_t previousSize;
    };

    // Both sources in the combined order, made afresh.
    Lines combine(const Lines& microphone, const Lines& systemAudio);
    // Whether the combined transcript is the one made here last, its sources unchanged since.
    bool madeAt(const Versions& versions) const { return madeAt_ == versions; }
    void remember(const Versions& versions) { madeAt_ = versions; }
    // Brings `combined` up to the sources' changed tails; false, changing nothing, when a line
    // has a time that orders with nothing (not a number), and the whole must be made again.
    bool follow(const std::vector<Tail>& tails, const Lines& microphone, const Lines& systemAudio, Lines& combined);

private:
    struct Origin {
        bool systemAudio = false;
        std::size_t index = 0;
    };

    // Whether the combined line at `position` goes before the source line `origin`.
    bool precedes(const Lines& combined, std::size_t position, const TranscriptionLine& line, Origin origin) const;
    std::size_t positionOf(const Lines& combined, const TranscriptionLine& line, Origin origin) const;

    std::vector<Origin> origins_;
    bool orderable_ = true;
    std::optional<Versions> madeAt_;
};

} // namespace nuvlo::meeting
