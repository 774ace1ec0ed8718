#include "Models/GeneralSettingsUpdateResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

GeneralSettingsUpdateResponse GeneralSettingsUpdateResponse::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.status = object.required<std::string>("status"),
            .updatedSettings = object.required<GeneralSettings>("updated_settings"),
            .message = object.required<std::string>("message")};
}

boost::json::value GeneralSettingsUpdateResponse::encode(const json::Encoder& out) const
{
    return out.object()
        .field("status", status)
        .field("updated_settings", updatedSettings)
        .field("message", message)
        .finish();
}

} // namespace nuvlo
