// A backend transcript segment ({"start", "end", "text", "speaker"}) as a line on the meeting's
// timeline, with its stable id.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "App/Meeting/Transcript/AudioSource.h"
#include "App/Meeting/Transcript/TranscriptionLine.h"

namespace nuvlo::meeting {

struct TranscriptSegmentLine {
    // None for a segment without a numeric start and end and a text, and for times that are not
    // finite or too large for the id once `offset` is added.
    static std::optional<TranscriptionLine> make(const boost::json::value& segment, AudioSource source, double offset);
    // "speaker<n-1>" for a label whose last blank-separated piece is a whole number n > 0.
    static std::optional<std::string> speakerID(std::string_view label);
};

} // namespace nuvlo::meeting
