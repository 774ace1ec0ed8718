// The voice listener's one switch, as "/settings/voice-listener/settings" keeps it.
#pragma once


#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct VoiceListenerSettingsData {
    bool voiceListenerEnabled = false;

    static VoiceListenerSettingsData decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const VoiceListenerSettingsData&, const VoiceListenerSettingsData&) = default;
};

} // namespace nuvlo
