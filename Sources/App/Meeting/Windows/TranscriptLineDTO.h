// One transcript line as the meeting pages show it.
#pragma once

#include <optional>
#include <string>

namespace nuvlo::meeting {

struct TranscriptLineDTO {
    std::string id;
    std::string text;
    std::optional<std::string> speakerId;
    bool isInterim = false;
    std::optional<std::string> displayStart;
    std::optional<double> timelineStartSeconds;
    std::optional<double> timelineEndSeconds;
    // "Microphone" or "SystemAudio".
    std::optional<std::string> source;
    bool lineComplete = false;

    bool operator==(const TranscriptLineDTO&) const = default;
};

} // namespace nuvlo::meeting
