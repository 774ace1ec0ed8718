// Where a local server's secret values live in the token store, and the secret names of a server.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Models/LocalServerDetails.h"
#include "Models/LocalServerRegistration.h"

namespace nuvlo {

struct LocalServerSecretKey {
    // The connection id, ".env." and the name, joined.
    static std::string key(std::string_view connectionId, std::string_view name);
    // Repeated names removed, each kept where it first appears.
    static std::vector<std::string> unique(const std::vector<std::string>& names);
    // The server's own names, then its companion's, repeats removed.
    static std::vector<std::string> names(const LocalServerDetails& details);
    static std::vector<std::string> names(const LocalServerRegistration& registration);
};

} // namespace nuvlo
