// The state of a manual processing run over the backlog of activity captures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ActivityProcessingProgressResponse {
    bool active = false;
    std::int64_t total = 0;
    std::int64_t processed = 0;
    std::int64_t succeeded = 0;
    std::int64_t failed = 0;
    std::int64_t remaining = 0;
    std::optional<double> etaSeconds;
    bool cancelRequested = false;
    std::optional<std::string> startedAt;
    std::optional<std::string> lastError;
    std::int64_t maxRecords = 0;
    std::optional<std::int64_t> analysisConcurrency;
    std::optional<std::string> processingStrategy;

    static constexpr auto fields()
    {
        using T = ActivityProcessingProgressResponse;
        return json::fields(json::required("active", &T::active), json::required("total", &T::total),
                            json::required("processed", &T::processed), json::required("succeeded", &T::succeeded),
                            json::required("failed", &T::failed), json::required("remaining", &T::remaining),
                            json::optional("eta_seconds", &T::etaSeconds),
                            json::required("cancel_requested", &T::cancelRequested),
                            json::optional("started_at", &T::startedAt), json::optional("last_error", &T::lastError),
                            json::required("max_records", &T::maxRecords),
                            json::optional("analysis_concurrency", &T::analysisConcurrency),
                            json::optional("processing_strategy", &T::processingStrategy));
    }
};

} // namespace nuvlo
