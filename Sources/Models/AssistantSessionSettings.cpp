#include "Models/AssistantSessionSettings.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

AssistantSessionSettings AssistantSessionSettings::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.enablePushToTalk = object.valueOr<bool>("enable_push_to_talk", false),
            .pushToTalkThresholdMs = object.valueOr<std::int64_t>("push_to_talk_threshold_ms", 750),
            .defaultInputModality = object.valueOr<std::string>("default_input_modality", "speak")};
}

boost::json::value AssistantSessionSettings::encode(const json::Encoder& out) const
{
    return out.object()
        .field("enable_push_to_talk", enablePushToTalk)
        .field("push_to_talk_threshold_ms", pushToTalkThresholdMs)
        .field("default_input_modality", defaultInputModality)
        .finish();
}

} // namespace nuvlo
