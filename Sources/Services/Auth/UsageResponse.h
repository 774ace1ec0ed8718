// The account's current usage period, as "/usage/current" answers it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Platform/JSON/Fields.h"
#include "Services/Auth/AccountServiceDate.h"

namespace nuvlo {

struct ModelUsage {
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
    double costUsd = 0;

    static constexpr auto fields()
    {
        using T = ModelUsage;
        return json::fields(json::required("input_tokens", &T::inputTokens), json::required("output_tokens", &T::outputTokens),
                            json::required("cost_usd", &T::costUsd));
    }
};

struct UsageResponse {
    AccountServiceDate periodStart;
    AccountServiceDate periodEnd;
    double totalCostUsd = 0;
    std::int64_t totalInputTokens = 0;
    std::int64_t totalOutputTokens = 0;
    std::int64_t eventsCount = 0;
    std::map<std::string, ModelUsage> usageByModel;

    static constexpr auto fields()
    {
        using T = UsageResponse;
        return json::fields(json::required("period_start", &T::periodStart), json::required("period_end", &T::periodEnd),
                            json::required("total_cost_usd", &T::totalCostUsd),
                            json::required("total_input_tokens", &T::totalInputTokens),
                            json::required("total_output_tokens", &T::totalOutputTokens),
                            json::required("events_count", &T::eventsCount),
                            json::required("usage_by_model", &T::usageByModel));
    }
};

} // namespace nuvlo
