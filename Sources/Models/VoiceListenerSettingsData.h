// The voice listener's one switch, as "/settings/voice-listener/settings" keeps it.
#pragma once


#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct VoiceListenerSettingsData {
    bool voiceListenerEnabled = false;

    static constexpr auto fields()
    {
        using T = VoiceListenerSettingsData;
        return json::fields(json::required("voice_listener_enabled", &T::voiceListenerEnabled));
    }
};

} // namespace nuvlo
