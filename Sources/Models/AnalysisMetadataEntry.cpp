#include "Models/AnalysisMetadataEntry.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

AnalysisMetadataEntry AnalysisMetadataEntry::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.timestamp = object.required<std::string>("timestamp"),
            .filename = object.required<std::string>("filename"),
            .modes = object.required<std::vector<std::string>>("modes"),
            .modelUsed = object.required<std::string>("model_used")};
}

boost::json::value AnalysisMetadataEntry::encode(const json::Encoder& out) const
{
    return out.object()
        .field("timestamp", timestamp)
        .field("filename", filename)
        .field("modes", modes)
        .field("model_used", modelUsed)
        .finish();
}

} // namespace nuvlo
