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
    const auto& lines = viewModel_->transcriptionLines.get();
    auto patch = patchSentLinesInPlace(lines);
    if (!patch) {
        // Lines unchanged since the last sending are not built again.
        auto current = TranscriptLineDTOBuilder::build(lines, lastTranscript_);
        patch = TranscriptPatchDTO::make(lastTranscript_, current, lastTranscriptIndex_);
        if (!patch->isEmpty())
            lastTranscript_ = std::move(current);
    }
    if (patch->isEmpty())
        return;
    // The last page takes the patch itself: a long transcript's ids are not copied once more.
    auto pagesLeft = sinks_.size();
    broadcast("transcriptDelta", [&](MeetingBridgeEvent& event) {
        event.transcriptPatch = --pagesLeft == 0 ? std::move(*patch) : *patch;
    });
}

std::optional<TranscriptPatchDTO> MeetingBridgePublisher::patchSentLinesInPlace(const std::vector<TranscriptionLine>& lines)
{
    // Only while every sent line keeps its place and is the one line of its id (the index holds
    // as many ids as there are lines): lines changed or added at the end, as a meeting grows.
    auto& sent = lastTranscript_;
    const auto sentCount = sent.size();
    if (lastTranscriptIndex_.size() != sentCount || lines.size() < sentCount)
        return std::nullopt;
    // One pass finds both, so a long transcript is walked once.
    std::vector<std::size_t> changed;
    for (std::size_t position = 0; position < sentCount; ++position) {
        if (lines[position].id != sent[position].id)
            return std::nullopt;
        if (!TranscriptLineDTOBuilder::buildsAtItsId(lines[position], sent[position]))
            changed.push_back(position);
    }
    // Added lines are compared with the sent ones before any of those is replaced.
    std::vector<TranscriptLineDTO> added;
    std::vector<TranscriptLineDTO> addedUpserts;
    for (std::size_t position = sentCount; position < lines.size(); ++position) {
        auto dto = TranscriptLineDTOBuilder::line(lines[position]);
        const auto found = lastTranscriptIndex_.find(dto.id);
        if (found == lastTranscriptIndex_.end() || !(sent[found->second] == dto))
            addedUpserts.push_back(dto);
        added.push_back(std::move(dto));
    }
    TranscriptPatchDTO patch;
    for (const auto position : changed) {
        auto dto = TranscriptLineDTOBuilder::line(lines[position]);
        if (!(dto == sent[position]))
            patch.upserts.push_back(dto);
        sent[position] = std::move(dto);
    }
    if (added.empty() && patch.upserts.empty())
        return patch;
    patch.upserts.insert(patch.upserts.end(), std::make_move_iterator(addedUpserts.begin()),
                         std::make_move_iterator(addedUpserts.end()));
    for (auto& dto : added) {
        lastTranscriptIndex_.insert_or_assign(dto.id, sent.size());
        sent.push_back(std::move(dto));
    }
    patch.orderedIDs.reserve(sent.size());
    for (const auto& line : sent)
        patch.orderedIDs.push_back(line.id);
    return patch;
}

} // namespace nuvlo::meeting
