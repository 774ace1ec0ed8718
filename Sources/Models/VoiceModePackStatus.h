// The state of voice mode's downloadable pack; "installed" means present.
#pragma once

#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct VoiceModePackStatus {
    std::string state{};

    static VoiceModePackStatus decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const VoiceModePackStatus&, const VoiceModePackStatus&) = default;
};

} // namespace nuvlo
