#include "Models/ActivityCaptureSettingsUpdateResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

ActivityCaptureSettingsUpdateResponse ActivityCaptureSettingsUpdateResponse::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.status = object.required<std::string>("status"),
            .updatedSettings = object.required<ActivityCaptureSettingsData>("updated_settings"),
            .message = object.optional<std::string>("message")};
}

boost::json::value ActivityCaptureSettingsUpdateResponse::encode(const json::Encoder& out) const
{
    return out.object()
        .field("status", status)
        .field("updated_settings", updatedSettings)
        .field("message", message)
        .finish();
}

} // namespace nuvlo
