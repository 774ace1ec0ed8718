// The suggested actions of one shown analysis result: editing their prompts, adding them to the
// to-dos, launching a to-do's worker at once, dismissing and restoring, each written back into the
// stored analysis; the launched agent tasks are followed through the event socket. Main thread.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/AgentStatus.h"
#include "Models/MeetingActionProposal.h"
#include "Models/TodoItemDetailResponse.h"
#include "Models/TodoWorkerLaunchResponse.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {
class APIClient;
class WebSocketService;
struct WebSocketEvent;
} // namespace nuvlo

namespace nuvlo::meeting {

struct ProposalStoreDependencies {
    // The process's client and event socket when none is given.
    APIClient* client = nullptr;
    WebSocketService* events = nullptr;
};

class MeetingActionProposalStore : public std::enable_shared_from_this<MeetingActionProposalStore> {
public:
    enum class ProposalAction { submit, start };
    using Proposal = MeetingActionProposal;
    using TextById = std::map<std::string, std::string>;

    using Dependencies = ProposalStoreDependencies;

    static std::shared_ptr<MeetingActionProposalStore> make(std::vector<Proposal> proposals,
                                                            std::optional<std::string> meetingId,
                                                            std::optional<std::string> filename,
                                                            Dependencies dependencies = {});
    ~MeetingActionProposalStore();

    const std::vector<Proposal>& proposals() const { return proposals_; }
    const std::optional<std::string>& meetingId() const { return meetingId_; }
    const std::optional<std::string>& filename() const { return filename_; }

    runtime::Observable<TextById> statuses;
    runtime::Observable<TextById> drafts;
    runtime::Observable<TextById> errors;
    runtime::Observable<std::set<std::string>> editingIds;
    runtime::Observable<TextById> submittedTaskIds;
    runtime::Observable<TextById> todoIds;
    runtime::Observable<TextById> todoStatuses;
    runtime::Observable<std::map<std::string, AgentStatus>> liveStatuses;
    const TextById& taskIdToProposalId() const { return taskIdToProposalId_; }

    // The local status over the stored one; the edited prompt over the suggested one.
    std::string effectiveStatus(const Proposal& proposal) const;
    std::string effectiveDraft(const Proposal& proposal) const;
    bool canSubmit(const Proposal& proposal) const;
    bool canStart(const Proposal& proposal) const;

    // Never fails: a failure ends in "failed" with the error's message. Cancelled (its page closed), it
    // stores nothing but a to-do the backend already made.
    boost::asio::awaitable<void> performProposalAction(Proposal proposal, ProposalAction action, bool setPendingState);
    boost::asio::awaitable<void> submitAllEligible();
    void dismiss(const Proposal& proposal);
    void restore(const Proposal& proposal);
    boost::asio::awaitable<void> refreshLinkedWorkStatuses();

private:
    MeetingActionProposalStore(std::vector<Proposal> proposals, std::optional<std::string> meetingId,
                               std::optional<std::string> filename, Dependencies dependencies);

    APIClient& client() const;
    void subscribeToAgentEvents();
    void handleAgentEvent(const WebSocketEvent& event);
    boost::asio::awaitable<TodoWorkerLaunchResponse> launchWorkerIfNeeded(const TodoItemDetailResponse& item);
    void applyWorkerAttempt(const TodoItemDetailResponse& item, const std::string& agentTaskId,
                            const std::string& proposalId);
    void unlinkAgentTask(const std::string& proposalId);
    static std::string persistedStartStatus(const TodoItemDetailResponse& item);
    static AgentStatus mappedLiveStatus(const std::string& status);
    void persist(const Proposal& proposal, std::string status, std::optional<std::string> agentTaskId,
                 std::optional<std::string> todoId);
    std::optional<std::string> entry(const runtime::Observable<TextById>& map, const std::string& id) const;

    std::vector<Proposal> proposals_;
    std::optional<std::string> meetingId_;
    std::optional<std::string> filename_;
    Dependencies dependencies_;
    TextById taskIdToProposalId_;
    runtime::Subscription eventCancellable_;
    runtime::TaskScope tasks_{"MeetingActionProposalStore"};
};

} // namespace nuvlo::meeting
