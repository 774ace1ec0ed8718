// One line of live transcript as the live socket sends it; every decoded line gets a fresh id.
#pragma once

#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "App/Meeting/Transcript/AudioSource.h"

namespace nuvlo::meeting {

struct TranscriptionLine {
    std::string id;
    std::string text;
    std::optional<std::string> speakerID;
    bool isInterim = false;
    std::optional<std::string> start;
    std::optional<std::string> end;
    std::optional<double> diff;
    std::optional<double> timelineStartSeconds;
    std::optional<double> timelineEndSeconds;
    std::optional<AudioSource> source;
    bool lineComplete = false;

    // Throws json::DecodingError for a line that does not decode (no text, an unknown source).
    static TranscriptionLine decode(const boost::json::value& value);

    bool operator==(const TranscriptionLine&) const = default;
};

} // namespace nuvlo::meeting
