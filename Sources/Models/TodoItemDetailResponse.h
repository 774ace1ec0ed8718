// One to-do with its revision and its worker runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Models/TodoWorkAttemptResponse.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TodoItemDetailResponse {
    std::string id;
    std::string status;
    std::int64_t revision = 0;
    std::vector<TodoWorkAttemptResponse> workerAttempts;

    static constexpr auto fields()
    {
        using T = TodoItemDetailResponse;
        return json::fields(json::required("id", &T::id), json::required("status", &T::status),
                            json::required("revision", &T::revision),
                            json::required("worker_attempts", &T::workerAttempts));
    }
};

} // namespace nuvlo
