#include "App/Meeting/Bridge/MeetingBridgePublisher.h"

#include "App/Meeting/Bridge/TranscriptLineDTOBuilder.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"

namespace nuvlo::meeting {

void MeetingBridgePublisher::configureStreamingObservation()
{
    // One turn after the change, so the lines are stored and the patch precedes the session
    // delta of the same change.
    cancellables_.push_back(viewModel_->transcriptionLines.subscribeToChanges(
        [weak = weak_from_this()](const std::vector<TranscriptionLine>&) {
            if (auto self = weak.lock())
                self->runLater(1, "transcript patch", &MeetingBridgePublisher::emitTranscriptPatch);
        }));
}

void MeetingBridgePublisher::emitTranscriptPatch()
{
    synchronizeSelectionGeneration();
    // Lines unchanged since the last sending are not built again.
    auto current = TranscriptLineDTOBuilder::build(viewModel_->transcriptionLines.get(), lastTranscript_);
    auto patch = TranscriptPatchDTO::make(lastTranscript_, current);
    if (patch.isEmpty())
        return;
    lastTranscript_ = std::move(current);
    broadcast("transcriptDelta", [&](MeetingBridgeEvent& event) { event.transcriptPatch = patch; });
}

} // namespace nuvlo::meeting
