// One transcript line as the meeting pages show it.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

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

    static constexpr auto fields()
    {
        using T = TranscriptLineDTO;
        return json::fields(json::required("id", &T::id), json::required("text", &T::text),
                            json::optional("speakerId", &T::speakerId), json::required("isInterim", &T::isInterim),
                            json::optional("displayStart", &T::displayStart),
                            json::optional("timelineStartSeconds", &T::timelineStartSeconds),
                            json::optional("timelineEndSeconds", &T::timelineEndSeconds),
                            json::optional("source", &T::source), json::required("lineComplete", &T::lineComplete));
    }
};

} // namespace nuvlo::meeting
