// The backend's answer to a change of the voice listener switch.
#pragma once

#include <string>

#include <boost/json/value.hpp>

#include "Models/VoiceListenerSettingsData.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct VoiceListenerStatusUpdateResponse {
    std::string status{};
    VoiceListenerSettingsData updatedSettings{};

    static VoiceListenerStatusUpdateResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const VoiceListenerStatusUpdateResponse&, const VoiceListenerStatusUpdateResponse&) = default;
};

} // namespace nuvlo
