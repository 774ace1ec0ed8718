// What the page shows of post-processing: the model it runs with, the run's progress and
// messages, and the windowed re-transcription's status. The recorder publishes them; the
// post-processing writes them.
#pragma once

#include <optional>
#include <string>

#include "App/Meeting/PostProcessing/WindowRetranscriptionStatus.h"
#include "Platform/Runtime/Observable.h"

namespace nuvlo::meeting {

struct PostProcessingValues {
    runtime::Observable<std::string> postProcessingModel;
    runtime::Observable<bool> postProcessingStartedAutomatically{false};
    runtime::Observable<bool> isPostProcessing{false};
    runtime::Observable<double> postProcessingProgress{0};
    runtime::Observable<double> postProcessingAggregateProgress{0};
    runtime::Observable<double> postProcessingCurrentTime{0};
    runtime::Observable<double> postProcessingTotalTime{0};
    runtime::Observable<double> postProcessingETA{0};
    runtime::Observable<std::string> postProcessingStage;
    runtime::Observable<std::string> postProcessingMessage;
    runtime::Observable<int> postProcessingSourceIndex{0};
    runtime::Observable<int> postProcessingSourceTotal{0};
    runtime::Observable<std::optional<std::string>> activePostProcessingMeetingId;
    runtime::Observable<std::optional<WindowRetranscriptionStatus>> windowRetranscriptionStatus;
    runtime::Observable<bool> isApplyingWindowedRetranscription{false};
};

} // namespace nuvlo::meeting
