// Reads the connections page's nine local-server requests into intents. A body that breaks a rule
// gives nothing, so the bridge treats the request as malformed. Names, commands and secret values
// are taken as sent; the settings window checks their content before it acts.
#pragma once

#include <optional>
#include <set>
#include <string>

#include <boost/json/object.hpp>

#include "Models/LocalServerCompanionRegistration.h"
#include "Models/LocalServerRegistration.h"
#include "Settings/Connections/LocalServerIntent.h"

namespace nuvlo {

struct LocalServerIntentParsing {
    static const std::set<std::string>& messageTypes();

    // None for another type or a body that breaks a rule.
    static std::optional<LocalServerIntent> intent(const std::string& type, const boost::json::object& body);
    // The page's registration; `connectionId` stays absent.
    static std::optional<LocalServerRegistration> registration(const boost::json::object& object);
    static std::optional<LocalServerCompanionRegistration> companionRegistration(const boost::json::object& object);
};

} // namespace nuvlo
