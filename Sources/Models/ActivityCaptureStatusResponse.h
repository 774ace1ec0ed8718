// The state of the backend's periodic activity capture. Times are the backend's texts, unparsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ActivityCaptureStatusResponse {
    bool enabled = false;
    double frequencyMinutes = 0;
    std::optional<std::string> lastCaptureTime;
    std::optional<std::string> nextCaptureTime;
    std::int64_t pendingCapturesCount = 0;
    std::int64_t failedCapturesCount = 0;
    std::int64_t totalCapturesToday = 0;
    std::int64_t totalCapturesLast7Days = 0;
    std::int64_t totalCapturesLast30Days = 0;
    std::optional<std::int64_t> skippedCaptureCount;
    std::optional<std::int64_t> compactedCaptureCount;
    std::optional<std::string> lastPolicyDecision;
    std::optional<std::string> lastPolicyDecisionTime;

    static constexpr auto fields()
    {
        using T = ActivityCaptureStatusResponse;
        return json::fields(json::required("enabled", &T::enabled),
                            json::required("frequency_minutes", &T::frequencyMinutes),
                            json::optional("last_capture_time", &T::lastCaptureTime),
                            json::optional("next_capture_time", &T::nextCaptureTime),
                            json::required("pending_captures_count", &T::pendingCapturesCount),
                            json::required("failed_captures_count", &T::failedCapturesCount),
                            json::required("total_captures_today", &T::totalCapturesToday),
                            json::required("total_captures_last_7_days", &T::totalCapturesLast7Days),
                            json::required("total_captures_last_30_days", &T::totalCapturesLast30Days),
                            json::optional("skipped_capture_count", &T::skippedCaptureCount),
                            json::optional("compacted_capture_count", &T::compactedCaptureCount),
                            json::optional("last_policy_decision", &T::lastPolicyDecision),
                            json::optional("last_policy_decision_time", &T::lastPolicyDecisionTime));
    }
};

} // namespace nuvlo
