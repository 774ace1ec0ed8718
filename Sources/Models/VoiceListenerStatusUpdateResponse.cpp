#include "Models/VoiceListenerStatusUpdateResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

VoiceListenerStatusUpdateResponse VoiceListenerStatusUpdateResponse::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.status = object.required<std::string>("status"),
            .updatedSettings = object.required<VoiceListenerSettingsData>("updated_settings")};
}

boost::json::value VoiceListenerStatusUpdateResponse::encode(const json::Encoder& out) const
{
    return out.object()
        .field("status", status)
        .field("updated_settings", updatedSettings)
        .finish();
}

} // namespace nuvlo
