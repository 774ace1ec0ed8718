// One file or artifact a local tool server needs, as the backend reports it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/JSON/FieldHash.h"

namespace nuvlo {

struct LocalServerArtifactStatus {
    std::string name;
    std::string expects;
    bool ready = false;
    std::vector<std::string> sources;

    static constexpr auto fields()
    {
        using T = LocalServerArtifactStatus;
        return json::fields(json::required("name", &T::name), json::required("expects", &T::expects),
                            json::required("ready", &T::ready), json::required("sources", &T::sources));
    }
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::LocalServerArtifactStatus> : nuvlo::json::FieldHash<nuvlo::LocalServerArtifactStatus> {};
