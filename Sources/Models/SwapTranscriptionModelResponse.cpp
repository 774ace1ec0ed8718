#include "Models/SwapTranscriptionModelResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

SwapTranscriptionModelResponse SwapTranscriptionModelResponse::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.modelId = object.required<std::string>("model_id"),
            .loaded = object.required<bool>("loaded"),
            .serviceKind = object.required<std::string>("service_kind"),
            .elapsedMs = object.required<std::int64_t>("elapsed_ms"),
            .noOp = object.required<bool>("no_op"),
            .activationStatus = object.optional<std::string>("activation_status")};
}

boost::json::value SwapTranscriptionModelResponse::encode(const json::Encoder& out) const
{
    return out.object()
        .field("model_id", modelId)
        .field("loaded", loaded)
        .field("service_kind", serviceKind)
        .field("elapsed_ms", elapsedMs)
        .field("no_op", noOp)
        .field("activation_status", activationStatus)
        .finish();
}

} // namespace nuvlo
