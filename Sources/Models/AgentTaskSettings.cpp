#include "Models/AgentTaskSettings.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

AgentTaskSettings AgentTaskSettings::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.widgetPosition = object.optional<WidgetPosition>("widget_position"),
            .resultWidgetSize = object.optional<WidgetSize>("result_widget_size"),
            .enablePushToTalk = object.valueOr<bool>("enable_push_to_talk", false),
            .pushToTalkThresholdMs = object.valueOr<std::int64_t>("push_to_talk_threshold_ms", 750),
            .defaultInputModality = object.valueOr<std::string>("default_input_modality", "voice"),
            .autoReopenOnCompletion = object.valueOr<bool>("auto_reopen_on_completion", true)};
}

boost::json::value AgentTaskSettings::encode(const json::Encoder& out) const
{
    return out.object()
        .field("widget_position", widgetPosition)
        .field("result_widget_size", resultWidgetSize)
        .field("enable_push_to_talk", enablePushToTalk)
        .field("push_to_talk_threshold_ms", pushToTalkThresholdMs)
        .field("default_input_modality", defaultInputModality)
        .field("auto_reopen_on_completion", autoReopenOnCompletion)
        .finish();
}

} // namespace nuvlo
