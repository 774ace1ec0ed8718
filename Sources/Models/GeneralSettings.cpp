#include "Models/GeneralSettings.h"

#include <boost/container_hash/hash.hpp>

#include "Platform/JSON/Coding.h"

std::size_t std::hash<nuvlo::GeneralSettings>::operator()(const nuvlo::GeneralSettings& settings) const noexcept
{
    std::size_t seed = 0;
    boost::hash_combine(seed, settings.hasCompletedOnboarding);
    boost::hash_combine(seed, settings.dateDisplayStyle);
    return seed;
}

namespace nuvlo {

GeneralSettings GeneralSettings::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.hasCompletedOnboarding = object.valueOr<bool>("has_completed_onboarding", false),
            .dateDisplayStyle = object.valueOr<std::string>("date_display_style", "relative")};
}

boost::json::value GeneralSettings::encode(const json::Encoder& out) const
{
    return out.object()
        .field("has_completed_onboarding", hasCompletedOnboarding)
        .field("date_display_style", dateDisplayStyle)
        .finish();
}

} // namespace nuvlo
