// The stored capture files: how many there are and their size, in all and of the last 7 and 30 days.
#pragma once

#include <cstdint>

namespace nuvlo {

struct ActivityCaptureStats {
    std::int64_t totalFiles = 0;
    std::int64_t totalSizeBytes = 0;
    std::int64_t filesLast7Days = 0;
    std::int64_t sizeLast7DaysBytes = 0;
    std::int64_t filesLast30Days = 0;
    std::int64_t sizeLast30DaysBytes = 0;
    bool operator==(const ActivityCaptureStats&) const = default;
};

} // namespace nuvlo
