// The backend's report on voice mode: its pack, its settings and whether a session runs. Keys arrive in snake_case and are converted.
#pragma once


#include <boost/json/value.hpp>

#include "Models/VoiceModePackStatus.h"
#include "Models/VoiceModeSettings.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct VoiceModeStatus {
    VoiceModePackStatus pack{};
    VoiceModeSettings settings{};
    bool sessionActive = false;

    static VoiceModeStatus decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const VoiceModeStatus&, const VoiceModeStatus&) = default;
};

} // namespace nuvlo
