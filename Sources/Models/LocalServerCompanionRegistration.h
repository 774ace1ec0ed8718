// How the backend is to run a local tool server as a companion process.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"
#include "Platform/JSON/LocalServerJSONValue.h"

namespace nuvlo {

struct LocalServerCompanionRegistration {
    std::string command{};
    std::vector<std::string> args{};
    std::optional<std::string> cwd{};
    std::map<std::string, std::string> env{};
    // Names of the secret variables only; the values go to the backend another way.
    std::vector<std::string> secretEnv{};
    bool startWithNuvlo = false;
    // Pins the companion's port.
    std::optional<std::int64_t> fixedPort{};
    // A health-probe description, passed through unchanged.
    std::optional<json::LocalServerJSONValue> probe{};

    static constexpr auto fields()
    {
        using T = LocalServerCompanionRegistration;
        return json::fields(json::required("command", &T::command), json::required("args", &T::args),
                            json::optional("cwd", &T::cwd), json::required("env", &T::env),
                            json::required("secret_env", &T::secretEnv),
                            json::required("start_with_nuvlo", &T::startWithNuvlo),
                            json::optional("fixed_port", &T::fixedPort), json::optional("probe", &T::probe));
    }
};

} // namespace nuvlo
