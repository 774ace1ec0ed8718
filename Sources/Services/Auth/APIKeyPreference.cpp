#include "Services/Auth/APIKeyPreference.h"

#include <array>
#include <utility>

namespace nuvlo {

namespace {

constexpr std::array<std::pair<APIKeyPreference, std::string_view>, 4> rawValues{{
    {APIKeyPreference::useNuvloCloud, "nuvlo_cloud"},
    {APIKeyPreference::useAppKeys, "app_keys"},
    {APIKeyPreference::useOwnKeys, "own_keys"},
    {APIKeyPreference::useLocalModels, "local"},
}};

} // namespace

std::optional<APIKeyPreference> apiKeyPreferenceFromRaw(std::string_view raw)
{
    for (const auto& [preference, text] : rawValues)
        if (text == raw)
            return preference;
    return std::nullopt;
}

std::string_view rawValue(APIKeyPreference preference)
{
    for (const auto& [candidate, text] : rawValues)
        if (candidate == preference)
            return text;
    return {};
}

bool isNuvloCloudAlias(APIKeyPreference preference)
{
    return preference == APIKeyPreference::useNuvloCloud || preference == APIKeyPreference::useAppKeys;
}

} // namespace nuvlo
