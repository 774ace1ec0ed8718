// The backend's report on a connection that is a local tool server: its command line, its
// companion process and its preparation. Received inside every such connection.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/LocalServerCompanionStatus.h"
#include "Models/LocalServerInstallStatus.h"
#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct LocalServerDetails {
    std::string commandSummary;
    std::optional<std::string> sourceUrl;
    // Names of the secret variables only; their values never travel here.
    std::vector<std::string> secretEnv;
    std::optional<LocalServerCompanionStatus> companion;
    std::optional<LocalServerInstallStatus> install;

    static constexpr auto fields()
    {
        using T = LocalServerDetails;
        return json::fields(json::required("command_summary", &T::commandSummary),
                            json::optional("source_url", &T::sourceUrl), json::required("secret_env", &T::secretEnv),
                            json::optional("companion", &T::companion), json::optional("install", &T::install));
    }
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::LocalServerDetails> : nuvlo::json::FieldHash<nuvlo::LocalServerDetails> {};
