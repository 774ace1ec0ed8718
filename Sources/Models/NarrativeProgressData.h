// The state of the running memory-card narrative pass.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct NarrativeProgressData {
    bool active = false;
    std::int64_t total = 0;
    std::int64_t processed = 0;
    std::int64_t finalized = 0;
    std::int64_t stillOpen = 0;
    std::int64_t failed = 0;
    std::int64_t remaining = 0;
    std::optional<double> etaSeconds;
    std::optional<std::string> lastError;
    std::optional<bool> canceling;
    std::optional<std::int64_t> analysisConcurrency;
    std::optional<std::string> processingStrategy;

    static constexpr auto fields()
    {
        using T = NarrativeProgressData;
        return json::fields(json::required("active", &T::active), json::required("total", &T::total),
                            json::required("processed", &T::processed), json::required("finalized", &T::finalized),
                            json::required("still_open", &T::stillOpen), json::required("failed", &T::failed),
                            json::required("remaining", &T::remaining),
                            json::optional("eta_seconds", &T::etaSeconds),
                            json::optional("last_error", &T::lastError), json::optional("canceling", &T::canceling),
                            json::optional("analysis_concurrency", &T::analysisConcurrency),
                            json::optional("processing_strategy", &T::processingStrategy));
    }
};

} // namespace nuvlo
