// The identity of one meeting page attached to the session; a fresh one for every attachment.
#pragma once

#include <functional>
#include <string>

#include "Support/UUIDText.h"

namespace nuvlo::meeting {

struct MeetingPresentationToken {
    std::string id = newUUIDText();

    bool operator==(const MeetingPresentationToken&) const = default;
    auto operator<=>(const MeetingPresentationToken&) const = default;
};

} // namespace nuvlo::meeting

template <> struct std::hash<nuvlo::meeting::MeetingPresentationToken> {
    std::size_t operator()(const nuvlo::meeting::MeetingPresentationToken& token) const noexcept
    {
        return std::hash<std::string>{}(token.id);
    }
};
