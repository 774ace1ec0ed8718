// The dictation and meeting-transcription settings of "/settings/transcription", read and written
// whole. A record made without values holds the defaults used when the backend cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/TranscriptionTextReplacementRule.h"
#include "Models/WidgetPosition.h"
#include "Models/WidgetSize.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TranscriptionSettings {
    // Seconds; any integer is carried, not only the TranscriptionModelUnloadDelay values.
    std::int64_t modelUnloadDelay = 60;
    bool autoPaste = false;
    bool autoCloseOnPaste = false;
    std::string language = "en";
    std::string selectedModel{};
    std::optional<WidgetSize> widgetSize{};
    std::optional<WidgetPosition> widgetPosition{};
    bool isWidgetMinimized = false;
    bool enablePushToTalk = false;
    std::int64_t pushToTalkThresholdMs = 750;
    bool autoRetranscribeOnStop = false;
    bool autoRetranscribeDuringRecording = false;
    std::int64_t retranscribeWindowSeconds = 600;
    bool autoAnalyzeOnComplete = false;
    std::vector<std::string> autoAnalyzeModes{};
    std::string autoAnalyzeCustomInstructions{};
    std::string autoAnalyzeTiming = "after";
    bool liveTranscriptionByDefault = true;
    std::vector<TranscriptionTextReplacementRule> textReplacements{};

    static constexpr auto fields()
    {
        using T = TranscriptionSettings;
        return json::fields(json::required("model_unload_delay", &T::modelUnloadDelay),
                            json::required("auto_paste", &T::autoPaste),
                            json::required("auto_close_on_paste", &T::autoCloseOnPaste),
                            json::required("language", &T::language),
                            json::required("selected_model", &T::selectedModel),
                            json::optional("widget_size", &T::widgetSize),
                            json::optional("widget_position", &T::widgetPosition),
                            json::required("is_widget_minimized", &T::isWidgetMinimized),
                            json::required("enable_push_to_talk", &T::enablePushToTalk),
                            json::required("push_to_talk_threshold_ms", &T::pushToTalkThresholdMs),
                            json::defaulted("auto_retranscribe_on_stop", &T::autoRetranscribeOnStop),
                            json::defaulted("auto_retranscribe_during_recording", &T::autoRetranscribeDuringRecording),
                            json::defaulted("retranscribe_window_seconds", &T::retranscribeWindowSeconds),
                            json::defaulted("auto_analyze_on_complete", &T::autoAnalyzeOnComplete),
                            json::defaulted("auto_analyze_modes", &T::autoAnalyzeModes),
                            json::defaulted("auto_analyze_custom_instructions", &T::autoAnalyzeCustomInstructions),
                            json::defaulted("auto_analyze_timing", &T::autoAnalyzeTiming),
                            json::defaulted("live_transcription_by_default", &T::liveTranscriptionByDefault),
                            json::defaulted("text_replacements", &T::textReplacements));
    }
};

} // namespace nuvlo
