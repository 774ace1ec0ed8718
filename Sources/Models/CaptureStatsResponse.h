// Statistics of the stored activity-capture files; sizes in bytes.
#pragma once

#include <cstdint>

#include "Platform/JSON/FieldHash.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct CaptureStatsResponse {
    std::int64_t total_files = 0;
    std::int64_t total_size_bytes = 0;
    std::int64_t files_last_7_days = 0;
    std::int64_t size_last_7_days_bytes = 0;
    std::int64_t files_last_30_days = 0;
    std::int64_t size_last_30_days_bytes = 0;

    static constexpr auto fields()
    {
        using T = CaptureStatsResponse;
        return json::fields(json::required("total_files", &T::total_files),
                            json::required("total_size_bytes", &T::total_size_bytes),
                            json::required("files_last_7_days", &T::files_last_7_days),
                            json::required("size_last_7_days_bytes", &T::size_last_7_days_bytes),
                            json::required("files_last_30_days", &T::files_last_30_days),
                            json::required("size_last_30_days_bytes", &T::size_last_30_days_bytes));
    }
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::CaptureStatsResponse> : nuvlo::json::FieldHash<nuvlo::CaptureStatsResponse> {};
