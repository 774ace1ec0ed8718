// The page's object for a connection's local-server details: its command, secrets (by name, with
// whether each is saved), companion process and install state. Secret values never appear.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Models/LocalServerDetails.h"
#include "Models/LocalServerInstallStatus.h"

namespace nuvlo {

struct LocalServerPayload {
    // Whether a secret is saved, by its vault key: the connection id, ".env." and the name.
    using IsSecretSaved = std::function<bool(const std::string& key)>;

    // Null when there are no details.
    static boost::json::value payload(const std::optional<LocalServerDetails>& details, std::string_view connectionId,
                                      const IsSecretSaved& isSecretSaved);
    static boost::json::object installPayload(const LocalServerInstallStatus& install);
};

} // namespace nuvlo
