// The body of a worker launch: the to-do revision the caller last saw. Sent with snake_case keys.
#pragma once

#include <cstdint>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct LaunchTodoWorkerRequest {
    std::int64_t expectedRevision = 0;

    static constexpr auto fields()
    {
        return json::fields(json::required("expectedRevision", &LaunchTodoWorkerRequest::expectedRevision));
    }
};

} // namespace nuvlo
