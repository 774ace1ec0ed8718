#include "Models/TranscriptionSettings.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

TranscriptionSettings TranscriptionSettings::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.modelUnloadDelay = object.required<std::int64_t>("model_unload_delay"),
            .autoPaste = object.required<bool>("auto_paste"),
            .autoCloseOnPaste = object.required<bool>("auto_close_on_paste"),
            .language = object.required<std::string>("language"),
            .selectedModel = object.required<std::string>("selected_model"),
            .widgetSize = object.optional<WidgetSize>("widget_size"),
            .widgetPosition = object.optional<WidgetPosition>("widget_position"),
            .isWidgetMinimized = object.required<bool>("is_widget_minimized"),
            .enablePushToTalk = object.required<bool>("enable_push_to_talk"),
            .pushToTalkThresholdMs = object.required<std::int64_t>("push_to_talk_threshold_ms"),
            .autoRetranscribeOnStop = object.valueOr<bool>("auto_retranscribe_on_stop", false),
            .autoRetranscribeDuringRecording = object.valueOr<bool>("auto_retranscribe_during_recording", false),
            .retranscribeWindowSeconds = object.valueOr<std::int64_t>("retranscribe_window_seconds", 600),
            .autoAnalyzeOnComplete = object.valueOr<bool>("auto_analyze_on_complete", false),
            .autoAnalyzeModes = object.valueOr<std::vector<std::string>>("auto_analyze_modes", {}),
            .autoAnalyzeCustomInstructions = object.valueOr<std::string>("auto_analyze_custom_instructions", {}),
            .autoAnalyzeTiming = object.valueOr<std::string>("auto_analyze_timing", "after"),
            .liveTranscriptionByDefault = object.valueOr<bool>("live_transcription_by_default", true),
            .textReplacements = object.valueOr<std::vector<TranscriptionTextReplacementRule>>("text_replacements", {})};
}

boost::json::value TranscriptionSettings::encode(const json::Encoder& out) const
{
    return out.object()
        .field("model_unload_delay", modelUnloadDelay)
        .field("auto_paste", autoPaste)
        .field("auto_close_on_paste", autoCloseOnPaste)
        .field("language", language)
        .field("selected_model", selectedModel)
        .field("widget_size", widgetSize)
        .field("widget_position", widgetPosition)
        .field("is_widget_minimized", isWidgetMinimized)
        .field("enable_push_to_talk", enablePushToTalk)
        .field("push_to_talk_threshold_ms", pushToTalkThresholdMs)
        .field("auto_retranscribe_on_stop", autoRetranscribeOnStop)
        .field("auto_retranscribe_during_recording", autoRetranscribeDuringRecording)
        .field("retranscribe_window_seconds", retranscribeWindowSeconds)
        .field("auto_analyze_on_complete", autoAnalyzeOnComplete)
        .field("auto_analyze_modes", autoAnalyzeModes)
        .field("auto_analyze_custom_instructions", autoAnalyzeCustomInstructions)
        .field("auto_analyze_timing", autoAnalyzeTiming)
        .field("live_transcription_by_default", liveTranscriptionByDefault)
        .field("text_replacements", textReplacements)
        .finish();
}

} // namespace nuvlo
