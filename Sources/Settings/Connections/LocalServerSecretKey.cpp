#include "Settings/Connections/LocalServerSecretKey.h"

#include <algorithm>

namespace nuvlo {

std::string LocalServerSecretKey::key(std::string_view connectionId, std::string_view name)
{
    std::string key(connectionId);
    key += ".env.";
    key += name;
    return key;
}

std::vector<std::string> LocalServerSecretKey::unique(const std::vector<std::string>& names)
{
    std::vector<std::string> kept;
    for (const auto& name : names)
        if (std::find(kept.begin(), kept.end(), name) == kept.end())
            kept.push_back(name);
    return kept;
}

std::vector<std::string> LocalServerSecretKey::names(const LocalServerDetails& details)
{
    auto all = details.secretEnv;
    if (details.companion)
        all.insert(all.end(), details.companion->secretEnv.begin(), details.companion->secretEnv.end());
    return unique(all);
}

std::vector<std::string> LocalServerSecretKey::names(const LocalServerRegistration& registration)
{
    auto all = registration.secretEnv;
    if (registration.companion)
        all.insert(all.end(), registration.companion->secretEnv.begin(), registration.companion->secretEnv.end());
    return unique(all);
}

} // namespace nuvlo
