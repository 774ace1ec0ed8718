// How far the backend has got preparing a local tool server: its phase and what it still needs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Models/LocalServerArtifactStatus.h"
#include "Models/LocalServerRequirementStatus.h"
#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct LocalServerInstallStatus {
    // The backend's words, passed through.
    std::string phase;
    std::string message;
    bool ready = false;
    bool active = false;
    std::optional<std::string> artifact;
    std::optional<std::string> requirement;
    bool canInstall = false;
    std::optional<std::string> detail;
    std::vector<LocalServerRequirementStatus> requirements;
    std::vector<LocalServerArtifactStatus> artifacts;

    static constexpr auto fields()
    {
        using T = LocalServerInstallStatus;
        return json::fields(json::required("phase", &T::phase), json::required("message", &T::message),
                            json::required("ready", &T::ready), json::required("active", &T::active),
                            json::optional("artifact", &T::artifact), json::optional("requirement", &T::requirement),
                            json::required("can_install", &T::canInstall), json::optional("detail", &T::detail),
                            json::required("requirements", &T::requirements),
                            json::required("artifacts", &T::artifacts));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::LocalServerInstallStatus> : nuvlo::json::FieldHash<nuvlo::LocalServerInstallStatus> {};
