#include "Models/AppearanceSettingsResponse.h"

#include <boost/container_hash/hash.hpp>

#include "Platform/JSON/Coding.h"

std::size_t std::hash<nuvlo::AppearanceSettingsResponse>::operator()(
    const nuvlo::AppearanceSettingsResponse& response) const noexcept
{
    std::size_t seed = 0;
    boost::hash_combine(seed, response.status);
    boost::hash_combine(seed, std::hash<nuvlo::AppearanceSettings>()(response.settings));
    return seed;
}

namespace nuvlo {

AppearanceSettingsResponse AppearanceSettingsResponse::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.status = object.required<std::string>("status"),
            .settings = object.required<AppearanceSettings>("settings")};
}

boost::json::value AppearanceSettingsResponse::encode(const json::Encoder& out) const
{
    return out.object().field("status", status).field("settings", settings).finish();
}

} // namespace nuvlo
