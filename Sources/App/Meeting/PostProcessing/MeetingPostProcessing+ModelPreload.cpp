// Before a recording whose cadence will re-transcribe, the backend loads the model, so the first
// window need not wait for it. Any outcome lets the start go on.
#include <chrono>

#include <fmt/format.h>

#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/PostProcessing/PostProcessingSession.h"
#include "App/Meeting/PostProcessing/PostProcessingValues.h"
#include "App/Meeting/PostProcessing/RetranscriptionModelPreload.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/Meetings/MeetingTranscriptImprovementAPI.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::meeting {

boost::asio::awaitable<void> MeetingPostProcessing::preloadRetranscriptionModelIfNeeded()
{
    const auto recording = session_.recordingFacts();
    if (!RetranscriptionModelPreload::shouldPreload(recording.retranscribesDuringRecording, recording.liveTranscriptionEnabled,
                                                    values_.postProcessingModel.get()))
        co_return;
    auto weak = weak_from_this();
    session_.showStatusMessage("Preparing transcription model...");
    auto& clock = runtime::Runtime::current().clock();
    const auto sent = clock.now();
    try {
        auto send = prepareRetranscriptionModel(session_.client(), values_.postProcessingModel.get());
        const auto answer = co_await std::move(send);
        const double elapsed = std::chrono::duration<double>(clock.now() - sent).count();
        DevLogger::shared().info(fmt::format("Retranscription model preload finished: status={} elapsed={:.1f}s",
                                             answer.status, elapsed),
                                 logContext);
    } catch (const std::exception&) {
        DevLogger::shared().warning("Retranscription model preload failed; the first cadence tick will load it: "
                                        + runtime::describeFailure(std::current_exception(), "Unknown error"),
                                    logContext);
    }
    if (!weak.expired())
        session_.showStatusMessage("Connecting to server...");
}

} // namespace nuvlo::meeting
