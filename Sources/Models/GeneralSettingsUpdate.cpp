#include "Models/GeneralSettingsUpdate.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

GeneralSettingsUpdate GeneralSettingsUpdate::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.hasCompletedOnboarding = object.optional<bool>("has_completed_onboarding"),
            .dateDisplayStyle = object.optional<std::string>("date_display_style")};
}

boost::json::value GeneralSettingsUpdate::encode(const json::Encoder& out) const
{
    return out.object()
        .field("has_completed_onboarding", hasCompletedOnboarding)
        .field("date_display_style", dateDisplayStyle)
        .finish();
}

} // namespace nuvlo
