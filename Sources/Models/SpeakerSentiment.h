// How one speaker came across in a meeting.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct SpeakerSentiment {
    std::string sentiment;
    std::string engagement;
    std::string keyContributions;

    static constexpr auto fields()
    {
        using T = SpeakerSentiment;
        return json::fields(json::required("sentiment", &T::sentiment), json::required("engagement", &T::engagement),
                            json::required("key_contributions", &T::keyContributions));
    }
};

} // namespace nuvlo
