// The answer to deleting the backlog of unprocessed activity captures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ClearBacklogData {
    std::int64_t deletedCount = 0;
    std::int64_t pendingDeleted = 0;
    std::int64_t ocrCompleteDeleted = 0;
    std::int64_t failedDeleted = 0;

    static constexpr auto fields()
    {
        using T = ClearBacklogData;
        return json::fields(json::required("deleted_count", &T::deletedCount),
                            json::required("pending_deleted", &T::pendingDeleted),
                            json::required("ocr_complete_deleted", &T::ocrCompleteDeleted),
                            json::required("failed_deleted", &T::failedDeleted));
    }
};

struct ClearBacklogResponse {
    bool success = false;
    std::string message;
    std::optional<ClearBacklogData> data;

    static constexpr auto fields()
    {
        using T = ClearBacklogResponse;
        return json::fields(json::required("success", &T::success), json::required("message", &T::message),
                            json::optional("data", &T::data));
    }
};

} // namespace nuvlo
