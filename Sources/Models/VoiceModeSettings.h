// Voice mode's stored switch.
#pragma once


#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct VoiceModeSettings {
    bool enabled = false;

    static VoiceModeSettings decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const VoiceModeSettings&, const VoiceModeSettings&) = default;
};

} // namespace nuvlo
