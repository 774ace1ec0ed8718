// What the user entered to register a local tool server.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Models/LocalServerCompanionRegistration.h"
#include "Platform/JSON/Fields.h"
#include "Platform/JSON/LocalServerJSONValue.h"

namespace nuvlo {

struct LocalServerRegistration {
    std::string friendlyName{};
    std::optional<std::string> description{};
    std::string command{};
    std::vector<std::string> args{};
    std::optional<std::string> cwd{};
    std::map<std::string, std::string> env{};
    std::optional<std::string> sourceUrl{};
    // Names of the secret variables only; the values go to the backend another way.
    std::vector<std::string> secretEnv{};
    std::optional<LocalServerCompanionRegistration> companion{};
    // Present when an existing connection is registered again.
    std::optional<std::string> connectionId{};
    // An install description, passed through unchanged.
    std::optional<json::LocalServerJSONValue> install{};

    static constexpr auto fields()
    {
        using T = LocalServerRegistration;
        return json::fields(json::required("friendly_name", &T::friendlyName),
                            json::optional("description", &T::description), json::required("command", &T::command),
                            json::required("args", &T::args), json::optional("cwd", &T::cwd),
                            json::required("env", &T::env), json::optional("source_url", &T::sourceUrl),
                            json::required("secret_env", &T::secretEnv), json::optional("companion", &T::companion),
                            json::optional("connection_id", &T::connectionId), json::optional("install", &T::install));
    }
};

} // namespace nuvlo
