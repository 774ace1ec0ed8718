// The dictation and meeting-transcription settings of "/settings/transcription", read and written
// whole. A record made without values holds the defaults used when the backend cannot be read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "Models/TranscriptionTextReplacementRule.h"
#include "Models/WidgetPosition.h"
#include "Models/WidgetSize.h"
#include "Platform/JSON/CodingFwd.h"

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

    static TranscriptionSettings decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const TranscriptionSettings&, const TranscriptionSettings&) = default;
};

} // namespace nuvlo
