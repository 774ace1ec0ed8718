#include "Models/AgentTaskCancelResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

// Field keys are camelCase; the caller decodes with snake-case key conversion.
AgentTaskCancelResponse AgentTaskCancelResponse::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.success = object.required<bool>("success"),
            .message = object.required<std::string>("message"),
            .finalizedViaAgent = object.required<bool>("finalizedViaAgent"),
            .agentTaskId = object.required<std::string>("agentTaskId")};
}

boost::json::value AgentTaskCancelResponse::encode(const json::Encoder& out) const
{
    return out.object()
        .field("success", success)
        .field("message", message)
        .field("finalizedViaAgent", finalizedViaAgent)
        .field("agentTaskId", agentTaskId)
        .finish();
}

} // namespace nuvlo
