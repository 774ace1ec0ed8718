#include "Models/ActivityCaptureSettingsGetResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

ActivityCaptureSettingsGetResponse ActivityCaptureSettingsGetResponse::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.settings = object.required<ActivityCaptureSettingsData>("settings")};
}

boost::json::value ActivityCaptureSettingsGetResponse::encode(const json::Encoder& out) const
{
    return out.object()
        .field("settings", settings)
        .finish();
}

} // namespace nuvlo
