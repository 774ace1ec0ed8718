#include "Models/VoiceModeSettingsUpdate.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

VoiceModeSettingsUpdate VoiceModeSettingsUpdate::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.enabled = object.optional<bool>("enabled")};
}

boost::json::value VoiceModeSettingsUpdate::encode(const json::Encoder& out) const
{
    return out.object()
        .field("enabled", enabled)
        .finish();
}

} // namespace nuvlo
