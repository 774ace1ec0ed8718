#include "Models/VoiceModeStatus.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

VoiceModeStatus VoiceModeStatus::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.pack = object.required<VoiceModePackStatus>("pack"),
            .settings = object.required<VoiceModeSettings>("settings"),
            .sessionActive = object.required<bool>("sessionActive")};
}

boost::json::value VoiceModeStatus::encode(const json::Encoder& out) const
{
    return out.object()
        .field("pack", pack)
        .field("settings", settings)
        .field("sessionActive", sessionActive)
        .finish();
}

} // namespace nuvlo
