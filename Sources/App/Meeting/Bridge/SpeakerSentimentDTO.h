// One speaker's sentiment in an analysed meeting.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct SpeakerSentimentDTO {
    std::string sentiment;
    std::string engagement;
    std::string keyContributions;

    bool operator==(const SpeakerSentimentDTO&) const = default;

    static constexpr auto fields()
    {
        using T = SpeakerSentimentDTO;
        return json::fields(json::required("sentiment", &T::sentiment),
                            json::required("engagement", &T::engagement),
                            json::required("keyContributions", &T::keyContributions));
    }
};

} // namespace nuvlo::meeting
