// The re-transcribed window being reported, as the meeting pages show it.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct WindowRetranscriptionStatusDTO {
    std::string id;
    // "Microphone" or "SystemAudio".
    std::string source;
    double start = 0;
    double end = 0;
    // "running", "applying", "completed" or "failed".
    std::string phase;
    std::string message;

    bool operator==(const WindowRetranscriptionStatusDTO&) const = default;

    static constexpr auto fields()
    {
        using T = WindowRetranscriptionStatusDTO;
        return json::fields(json::required("id", &T::id), json::required("source", &T::source),
                            json::required("start", &T::start), json::required("end", &T::end),
                            json::required("phase", &T::phase), json::required("message", &T::message));
    }
};

} // namespace nuvlo::meeting
