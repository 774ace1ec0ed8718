#include "Models/AnalysisSummary.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

AnalysisSummary AnalysisSummary::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.count = object.required<std::int64_t>("count"),
            .latestFilename = object.required<std::string>("latest_filename"),
            .latestTimestamp = object.required<std::string>("latest_timestamp"),
            .pendingActionCount = object.optional<std::int64_t>("pending_action_count")};
}

boost::json::value AnalysisSummary::encode(const json::Encoder& out) const
{
    return out.object()
        .field("count", count)
        .field("latest_filename", latestFilename)
        .field("latest_timestamp", latestTimestamp)
        .field("pending_action_count", pendingActionCount)
        .finish();
}

} // namespace nuvlo
