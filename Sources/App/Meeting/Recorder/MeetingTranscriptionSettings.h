// The transcription settings a meeting recording loads before its live sockets open, as
// "/settings/transcription" holds them, and that answer's envelope.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Models/WidgetPosition.h"
#include "Models/WidgetSize.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct MeetingTranscriptionSettings {
    std::int64_t modelUnloadDelay = 0;
    bool autoPaste = false;
    bool autoCloseOnPaste = false;
    std::string language;
    std::string selectedModel;
    std::optional<WidgetSize> widgetSize{};
    std::optional<WidgetPosition> widgetPosition{};
    bool autoRetranscribeOnStop = false;
    bool autoRetranscribeDuringRecording = false;
    std::int64_t retranscribeWindowSeconds = 600;
    bool autoAnalyzeOnComplete = false;
    std::vector<std::string> autoAnalyzeModes{};
    std::string autoAnalyzeCustomInstructions{};
    std::string autoAnalyzeTiming = "after";
    bool liveTranscriptionByDefault = true;

    static constexpr auto fields()
    {
        using T = MeetingTranscriptionSettings;
        return json::fields(json::required("model_unload_delay", &T::modelUnloadDelay),
                            json::required("auto_paste", &T::autoPaste),
                            json::required("auto_close_on_paste", &T::autoCloseOnPaste),
                            json::required("language", &T::language),
                            json::required("selected_model", &T::selectedModel),
                            json::optional("widget_size", &T::widgetSize),
                            json::optional("widget_position", &T::widgetPosition),
                            json::defaulted("auto_retranscribe_on_stop", &T::autoRetranscribeOnStop),
                            json::defaulted("auto_retranscribe_during_recording", &T::autoRetranscribeDuringRecording),
                            json::defaulted("retranscribe_window_seconds", &T::retranscribeWindowSeconds),
                            json::defaulted("auto_analyze_on_complete", &T::autoAnalyzeOnComplete),
                            json::defaulted("auto_analyze_modes", &T::autoAnalyzeModes),
                            json::defaulted("auto_analyze_custom_instructions", &T::autoAnalyzeCustomInstructions),
                            json::defaulted("auto_analyze_timing", &T::autoAnalyzeTiming),
                            json::defaulted("live_transcription_by_default", &T::liveTranscriptionByDefault));
    }
};

struct MeetingTranscriptionSettingsResponse {
    std::string status;
    MeetingTranscriptionSettings settings;

    static constexpr auto fields()
    {
        using T = MeetingTranscriptionSettingsResponse;
        return json::fields(json::required("status", &T::status), json::required("settings", &T::settings));
    }
};

} // namespace nuvlo::meeting
