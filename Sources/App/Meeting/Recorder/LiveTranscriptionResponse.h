// One transcription message of a live socket. A text that is not one decodes to none, and is
// dropped by its caller without a trace.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App/Meeting/Transcript/TranscriptionLine.h"

namespace nuvlo::meeting {

struct LiveTranscriptionResponse {
    std::vector<TranscriptionLine> lines;
    std::optional<std::string> bufferTranscription;
    std::optional<std::string> bufferDiarization;
    double remainingTimeTranscription = 0;
    double remainingTimeDiarization = 0;
    std::optional<std::string> state;
    std::optional<double> accumulatedDuration;
    std::optional<std::string> triggerReason;
    std::optional<std::string> status;

    static std::optional<LiveTranscriptionResponse> decode(std::string_view text);
};

} // namespace nuvlo::meeting
