// A positive or negative moment of an analysed meeting.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct SentimentMomentDTO {
    std::string id;
    double timestamp = 0;
    std::string description;
    std::string context;

    bool operator==(const SentimentMomentDTO&) const = default;

    static constexpr auto fields()
    {
        using T = SentimentMomentDTO;
        return json::fields(json::required("id", &T::id),
                            json::required("timestamp", &T::timestamp),
                            json::required("description", &T::description),
                            json::required("context", &T::context));
    }
};

} // namespace nuvlo::meeting
