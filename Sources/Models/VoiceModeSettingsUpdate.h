// A change of voice mode's settings: an absent switch is left out.
#pragma once

#include <optional>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct VoiceModeSettingsUpdate {
    std::optional<bool> enabled{};

    static VoiceModeSettingsUpdate decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const VoiceModeSettingsUpdate&, const VoiceModeSettingsUpdate&) = default;
};

} // namespace nuvlo
