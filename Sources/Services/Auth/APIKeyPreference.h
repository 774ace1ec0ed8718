// Where the backend's cloud models take their API keys from.
#pragma once

#include <optional>
#include <string_view>

namespace nuvlo {

enum class APIKeyPreference { useNuvloCloud, useAppKeys, useOwnKeys, useLocalModels };

// The exact raw value only (case matters); none for any other text.
std::optional<APIKeyPreference> apiKeyPreferenceFromRaw(std::string_view raw);
std::string_view rawValue(APIKeyPreference preference);
// Both names of the account's cloud access.
bool isNuvloCloudAlias(APIKeyPreference preference);

} // namespace nuvlo
