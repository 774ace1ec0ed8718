// A focus request as the meeting pages receive it, numbered by the publisher.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct MeetingFocusRequestDTO {
    // "transcript" or "companion".
    std::string target;
    std::string itemId;
    std::optional<double> startSeconds;
    std::optional<double> endSeconds;
    // A replay repeats the nonce of the request it repeats.
    std::int64_t nonce = 0;

    bool operator==(const MeetingFocusRequestDTO&) const = default;

    static constexpr auto fields()
    {
        using T = MeetingFocusRequestDTO;
        return json::fields(json::required("target", &T::target), json::required("itemId", &T::itemId),
                            json::optional("startSeconds", &T::startSeconds),
                            json::optional("endSeconds", &T::endSeconds), json::required("nonce", &T::nonce));
    }
};

} // namespace nuvlo::meeting
