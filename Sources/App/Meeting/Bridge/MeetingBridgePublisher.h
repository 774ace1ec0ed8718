// The one source of every event the meeting pages receive. It watches the session's recorder,
// the date style, the thermal state and the proposal store of the analysis shown last, keeps one
// copy of what it sent for all pages, and sends each page only what differs, numbered by that
// page's own revision. Levels go on the meter channel. Main thread only; made with make(), its
// handlers hold it weakly and stop with it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "App/Meeting/Bridge/MeetingBridgeEvent.h"
#include "App/Meeting/Bridge/MeetingFocusRequest.h"
#include "App/Meeting/Transcript/TranscriptionLine.h"
#include "App/Meeting/Bridge/MeetingMeterPayload.h"
#include "App/Meeting/Bridge/MeetingPresentationToken.h"
#include "Models/MeetingActionProposal.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo::meeting {

class LiveTranscriptionViewModel;
class MeetingActionProposalStore;

class MeetingBridgePublisher : public std::enable_shared_from_this<MeetingBridgePublisher> {
public:
    using EventSink = std::function<void(const MeetingBridgeEvent&)>;
    using MeterSink = std::function<void(const MeetingMeterPayload&)>;
    // Focus requests are replayed to a page whose snapshot comes this soon after them.
    static constexpr double focusReplaySeconds = 5.0;

    static std::shared_ptr<MeetingBridgePublisher> make(std::shared_ptr<LiveTranscriptionViewModel> viewModel);
    ~MeetingBridgePublisher();
    MeetingBridgePublisher(const MeetingBridgePublisher&) = delete;
    MeetingBridgePublisher& operator=(const MeetingBridgePublisher&) = delete;

    // Pages. Attaching sends nothing: a page gets its snapshot when it asks; broadcasts reach it
    // from the attachment on.
    void attach(const MeetingPresentationToken& token, EventSink sink, MeterSink meterSink);
    void detach(const MeetingPresentationToken& token);
    // The whole state to one page at revision 0, its levels, and a recent focus request. What is
    // still pending for the pages already shown goes to them first, so the shared copy never runs
    // ahead of what any page was sent.
    void sendSnapshot(const MeetingPresentationToken& to);
    bool isAttached(const MeetingPresentationToken& token) const { return sinks_.count(token) > 0; }

    // Shown in the session state; a change reconciles.
    bool isCompanionWindowOpen() const { return isCompanionWindowOpen_; }
    void setCompanionWindowOpen(bool open);

    // Returns the nonce given to the request.
    std::int64_t publishFocusRequest(const MeetingFocusRequest& request, runtime::WallTime now);
    void replayRecentFocusRequest(const MeetingPresentationToken& to, runtime::WallTime now);

    void publishAnalysisResult(MeetingAnalysisResultDTO result, std::shared_ptr<MeetingActionProposalStore> store);
    // The result shown last, if any.
    const std::optional<MeetingAnalysisResultDTO>& lastAnalysisResult() const { return lastAnalysisResult_; }
    void publishValidationError(std::string code, std::string message);

    // Selection generation: raised before the first event that shows another selected meeting,
    // and by the page's intents that start a new meeting or cancel a recording.
    std::int64_t selectionGeneration() const { return selectionGeneration_; }
    void advanceSelectionGeneration();
    void synchronizeSelectionGeneration();

    // Proposal actions on the bound store; an unknown id or no store does nothing. None sends an
    // event itself: the store's changes come back as proposal deltas.
    void updateProposalDraft(const std::string& proposalId, std::string draft);
    void setProposalEditing(const std::string& proposalId, bool editing);
    void submitProposal(const std::string& proposalId);
    void startProposalNow(const std::string& proposalId);
    void submitAllEligibleProposals();
    void dismissProposal(const std::string& proposalId);
    void restoreProposal(const std::string& proposalId);

    // The deltas of the session state and both history lists; transcript and proposals have
    // their own paths.
    void reconcile();
    void emitTranscriptPatch();
    void emitProposalsDelta();
    void publishMeter(const MeetingMeterPayload& payload);

private:
    using Weak = std::weak_ptr<MeetingBridgePublisher>;
    // The patch of `lines` against the sent ones, made by updating those in place, when the sent
    // lines keep their places; nothing when they do not.
    std::optional<TranscriptPatchDTO> patchSentLinesInPlace(const std::vector<TranscriptionLine>& lines);
    struct RecentFocusRequest {
        MeetingFocusRequestDTO request;
        runtime::WallTime issuedAt;
    };

    explicit MeetingBridgePublisher(std::shared_ptr<LiveTranscriptionViewModel> viewModel);

    // One event per attached page, each at its next revision.
    void broadcast(const std::string& type, const std::function<void(MeetingBridgeEvent&)>& configure);
    void sendTo(const MeetingPresentationToken& token, MeetingBridgeEvent event);
    MeetingBridgeEvent makeEvent(const std::string& type, std::int64_t revision) const;
    void flushPendingChanges();

    void observe();
    void configureStreamingObservation();
    void observeChangeSignal();
    void observeEnvironment();
    void observeLevels();
    // Runs `step` after `turns` turns of the main executor, unless the publisher is gone by then.
    void runLater(int turns, const char* name, void (MeetingBridgePublisher::*step)());
    static boost::asio::awaitable<void> afterTurns(Weak weak, int turns, void (MeetingBridgePublisher::*step)());
    MeetingMeterPayload currentLevels() const;

    MeetingUIStateDTO buildUIState();
    std::vector<TranscriptLineDTO> buildTranscript() const;
    std::vector<MeetingListItemDTO> buildHistory() const;
    std::vector<AnalysisMetadataEntryDTO> buildAnalysisHistory() const;
    std::vector<MeetingActionProposalDTO> buildProposals() const;
    void bindProposalStore(std::shared_ptr<MeetingActionProposalStore> store);
    // The bound store's first proposal of that id, or none.
    const MeetingActionProposal* boundProposal(const std::string& proposalId) const;
    static boost::asio::awaitable<void> performWhenEligible(std::shared_ptr<MeetingActionProposalStore> store,
                                                            MeetingActionProposal proposal, bool submitting);

    std::shared_ptr<LiveTranscriptionViewModel> viewModel_;
    std::shared_ptr<MeetingActionProposalStore> proposalStore_;
    std::vector<runtime::Subscription> cancellables_;
    std::vector<runtime::Subscription> proposalCancellables_;
    std::map<MeetingPresentationToken, EventSink> sinks_;
    std::map<MeetingPresentationToken, MeterSink> meterSinks_;
    std::map<MeetingPresentationToken, std::int64_t> revisions_;
    std::int64_t selectionGeneration_ = 0;
    bool isCompanionWindowOpen_ = false;
    std::optional<std::string> lastSelectedMeetingId_;
    std::int64_t focusRequestNonce_ = 0;
    std::optional<RecentFocusRequest> lastFocusRequest_;
    std::optional<MeetingUIStateDTO> lastUI_;
    std::vector<TranscriptLineDTO> lastTranscript_;
    // The ids of `lastTranscript_`, kept with it.
    TranscriptPatchDTO::IdIndex lastTranscriptIndex_;
    std::vector<MeetingListItemDTO> lastHistory_;
    std::vector<AnalysisMetadataEntryDTO> lastAnalysisHistory_;
    std::optional<MeetingAnalysisResultDTO> lastAnalysisResult_;
    std::vector<MeetingActionProposalDTO> lastProposals_;
    // Application icons by bundle path, bundle identifier or kind; never evicted.
    std::map<std::string, std::string> audioProcessIconDataUrls_;
    runtime::TaskScope tasks_{"MeetingBridgePublisher"};
};

} // namespace nuvlo::meeting
