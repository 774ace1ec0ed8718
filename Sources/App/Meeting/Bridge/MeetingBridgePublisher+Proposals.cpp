#include "App/Meeting/Bridge/MeetingBridgePublisher.h"

#include "App/Meeting/Analysis/MeetingActionProposalStore.h"

namespace nuvlo::meeting {

void MeetingBridgePublisher::publishAnalysisResult(MeetingAnalysisResultDTO result,
                                                   std::shared_ptr<MeetingActionProposalStore> store)
{
    lastAnalysisResult_ = std::move(result);
    bindProposalStore(std::move(store));
    lastProposals_ = buildProposals();
    broadcast("analysisResultDelta", [&](MeetingBridgeEvent& event) { event.analysisResult = lastAnalysisResult_; });
    broadcast("proposalsDelta", [&](MeetingBridgeEvent& event) { event.proposals = lastProposals_; });
}

void MeetingBridgePublisher::bindProposalStore(std::shared_ptr<MeetingActionProposalStore> store)
{
    proposalStore_ = std::move(store);
    proposalCancellables_.clear();
    if (proposalStore_) {
        // Each change reaches the rows once the store holds it, without a queue hop.
        const auto changed = [weak = weak_from_this()](const auto&) {
            if (auto self = weak.lock())
                self->emitProposalsDelta();
        };
        auto& store = *proposalStore_;
        for (auto* texts : {&store.statuses, &store.drafts, &store.errors, &store.submittedTaskIds, &store.todoIds,
                            &store.todoStatuses})
            proposalCancellables_.push_back(texts->subscribeToChanges(changed));
        proposalCancellables_.push_back(store.editingIds.subscribeToChanges(changed));
        proposalCancellables_.push_back(store.liveStatuses.subscribeToChanges(changed));
    }
    emitProposalsDelta();
}

void MeetingBridgePublisher::emitProposalsDelta()
{
    auto rows = buildProposals();
    if (rows == lastProposals_)
        return;
    lastProposals_ = std::move(rows);
    broadcast("proposalsDelta", [&](MeetingBridgeEvent& event) { event.proposals = lastProposals_; });
}

const MeetingActionProposal* MeetingBridgePublisher::boundProposal(const std::string& proposalId) const
{
    if (!proposalStore_)
        return nullptr;
    for (const auto& proposal : proposalStore_->proposals())
        if (proposal.id == proposalId)
            return &proposal;
    return nullptr;
}

void MeetingBridgePublisher::updateProposalDraft(const std::string& proposalId, std::string draft)
{
    if (!boundProposal(proposalId))
        return;
    auto drafts = proposalStore_->drafts.get();
    drafts[proposalId] = std::move(draft);
    proposalStore_->drafts.set(std::move(drafts));
}

void MeetingBridgePublisher::setProposalEditing(const std::string& proposalId, bool editing)
{
    if (!boundProposal(proposalId))
        return;
    auto ids = proposalStore_->editingIds.get();
    if (editing)
        ids.insert(proposalId);
    else
        ids.erase(proposalId);
    proposalStore_->editingIds.set(std::move(ids));
}

void MeetingBridgePublisher::submitProposal(const std::string& proposalId)
{
    if (const auto* proposal = boundProposal(proposalId))
        tasks_.spawn("promote a proposal", performWhenEligible(proposalStore_, *proposal, true));
}

void MeetingBridgePublisher::startProposalNow(const std::string& proposalId)
{
    if (const auto* proposal = boundProposal(proposalId))
        tasks_.spawn("start a proposal now", performWhenEligible(proposalStore_, *proposal, false));
}

boost::asio::awaitable<void> MeetingBridgePublisher::performWhenEligible(std::shared_ptr<MeetingActionProposalStore> store,
                                                                         MeetingActionProposal proposal, bool submitting)
{
    // Checked when the task runs: a promotion already under way shows as "submitting", so a second
    // request makes no second to-do.
    if (!(submitting ? store->canSubmit(proposal) : store->canStart(proposal)))
        co_return;
    const auto action = submitting ? MeetingActionProposalStore::ProposalAction::submit
                                   : MeetingActionProposalStore::ProposalAction::start;
    auto performing = store->performProposalAction(std::move(proposal), action, true);
    co_await std::move(performing);
}

void MeetingBridgePublisher::submitAllEligibleProposals()
{
    if (!proposalStore_)
        return;
    tasks_.spawn("promote every eligible proposal",
                 [](std::shared_ptr<MeetingActionProposalStore> store) -> boost::asio::awaitable<void> {
                     auto submitting = store->submitAllEligible();
                     co_await std::move(submitting);
                 }(proposalStore_));
}

void MeetingBridgePublisher::dismissProposal(const std::string& proposalId)
{
    if (const auto* proposal = boundProposal(proposalId))
        proposalStore_->dismiss(*proposal);
}

void MeetingBridgePublisher::restoreProposal(const std::string& proposalId)
{
    if (const auto* proposal = boundProposal(proposalId))
        proposalStore_->restore(*proposal);
}

} // namespace nuvlo::meeting
