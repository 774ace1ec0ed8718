#include "Models/VoiceListenerSettingsData.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

VoiceListenerSettingsData VoiceListenerSettingsData::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.voiceListenerEnabled = object.required<bool>("voice_listener_enabled")};
}

boost::json::value VoiceListenerSettingsData::encode(const json::Encoder& out) const
{
    return out.object()
        .field("voice_listener_enabled", voiceListenerEnabled)
        .finish();
}

} // namespace nuvlo
