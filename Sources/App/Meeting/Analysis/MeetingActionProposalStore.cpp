#include "App/Meeting/Analysis/MeetingActionProposalStore.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/json/serialize.hpp>

#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AgentTasks/AgentTaskAPI.h"
#include "Services/EventSocket/WebSocketEvent.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Meetings/MeetingsAPI.h"
#include "Services/Todos/TodoWorkerAPI.h"
#include "Support/TextChecks.h"

namespace nuvlo::meeting {

namespace {

class ProposalActionError : public std::runtime_error {
public:
    explicit ProposalActionError(const std::string& status)
        : std::runtime_error("This To-Do cannot be started because it is " + status + ".")
    {
    }
};

template <class Value>
void setEntry(runtime::Observable<std::map<std::string, Value>>& map, const std::string& key, Value value)
{
    auto copy = map.get();
    copy[key] = std::move(value);
    map.set(std::move(copy));
}

template <class Value>
void eraseEntry(runtime::Observable<std::map<std::string, Value>>& map, const std::string& key)
{
    if (!map.get().contains(key))
        return;
    auto copy = map.get();
    copy.erase(key);
    map.set(std::move(copy));
}

bool isOpenProposalStatus(const std::string& status) { return status == "proposed" || status == "failed"; }

bool jsonFlag(const boost::json::object& payload, const char* key)
{
    const auto* value = payload.if_contains(key);
    return value && value->is_bool() && value->as_bool();
}

boost::asio::awaitable<void> writeBack(APIClient* client, std::string meetingId, std::string filename,
                                       std::string proposalId, std::string body)
{
    try {
        auto put = updateMeetingAnalysisProposal(*client, std::move(meetingId), std::move(filename),
                                                 std::move(proposalId), std::move(body));
        co_await std::move(put);
    } catch (...) {
        // A failed write-back is dropped: the shown state stays as it is.
    }
}

} // namespace

std::shared_ptr<MeetingActionProposalStore> MeetingActionProposalStore::make(std::vector<Proposal> proposals,
                                                                            std::optional<std::string> meetingId,
                                                                            std::optional<std::string> filename,
                                                                            Dependencies dependencies)
{
    auto store = std::shared_ptr<MeetingActionProposalStore>(
        new MeetingActionProposalStore(std::move(proposals), std::move(meetingId), std::move(filename), dependencies));
    store->subscribeToAgentEvents();
    return store;
}

MeetingActionProposalStore::MeetingActionProposalStore(std::vector<Proposal> proposals, std::optional<std::string> meetingId,
                                                       std::optional<std::string> filename, Dependencies dependencies)
    : proposals_(std::move(proposals))
    , meetingId_(std::move(meetingId))
    , filename_(std::move(filename))
    , dependencies_(dependencies)
{
    TextById submitted;
    TextById todos;
    for (const auto& proposal : proposals_) {
        if (proposal.submittedAgentTaskId && !proposal.submittedAgentTaskId->empty()) {
            submitted[proposal.id] = *proposal.submittedAgentTaskId;
            taskIdToProposalId_[*proposal.submittedAgentTaskId] = proposal.id;
        }
        if (proposal.todoId && !proposal.todoId->empty())
            todos[proposal.id] = *proposal.todoId;
    }
    submittedTaskIds.set(std::move(submitted));
    todoIds.set(std::move(todos));
}

MeetingActionProposalStore::~MeetingActionProposalStore() { tasks_.close(); }

APIClient& MeetingActionProposalStore::client() const
{
    return dependencies_.client ? *dependencies_.client : APIClient::shared();
}

std::optional<std::string> MeetingActionProposalStore::entry(const runtime::Observable<TextById>& map,
                                                             const std::string& id) const
{
    const auto found = map.get().find(id);
    return found == map.get().end() ? std::nullopt : std::optional(found->second);
}

std::string MeetingActionProposalStore::effectiveStatus(const Proposal& proposal) const
{
    return entry(statuses, proposal.id).value_or(proposal.executionStatus);
}

std::string MeetingActionProposalStore::effectiveDraft(const Proposal& proposal) const
{
    return entry(drafts, proposal.id).value_or(proposal.suggestedAgentTask);
}

bool MeetingActionProposalStore::canSubmit(const Proposal& proposal) const
{
    return !isBlank(effectiveDraft(proposal)) && !todoIds.get().contains(proposal.id)
        && isOpenProposalStatus(effectiveStatus(proposal));
}

bool MeetingActionProposalStore::canStart(const Proposal& proposal) const
{
    return !isBlank(effectiveDraft(proposal)) && isOpenProposalStatus(effectiveStatus(proposal));
}

void MeetingActionProposalStore::unlinkAgentTask(const std::string& proposalId)
{
    if (auto task = entry(submittedTaskIds, proposalId))
        taskIdToProposalId_.erase(*task);
    eraseEntry(submittedTaskIds, proposalId);
}

boost::asio::awaitable<void> MeetingActionProposalStore::performProposalAction(Proposal proposal, ProposalAction action,
                                                                               bool setPendingState)
{
    if (!meetingId_ || !filename_)
        co_return;
    const auto id = proposal.id;
    if (setPendingState) {
        setEntry(statuses, id, std::string(action == ProposalAction::start ? "starting" : "submitting"));
        eraseEntry(errors, id);
    }
    const auto previousTodo = entry(todoIds, id);
    std::exception_ptr failure;
    try {
        PromoteMeetingProposalRequest request{*meetingId_,
                                              *filename_,
                                              id,
                                              proposal.sourceTask,
                                              std::string(trimmingWhiteSpace(effectiveDraft(proposal))),
                                              proposal.whyNuvloCanHelp,
                                              proposal.sourceContext};
        auto promote = promoteMeetingProposal(client(), std::move(request));
        const auto item = co_await std::move(promote);
        setEntry(todoIds, id, item.id);
        setEntry(todoStatuses, id, item.status);
        if (action == ProposalAction::submit) {
            setEntry(statuses, id, std::string("added_to_todos"));
            unlinkAgentTask(id);
            eraseEntry(liveStatuses, id);
            persist(proposal, "added_to_todos", std::nullopt, item.id);
            co_return;
        }
        auto launching = launchWorkerIfNeeded(item);
        const auto launch = co_await std::move(launching);
        applyWorkerAttempt(launch.item, launch.agentTaskId, id);
        setEntry(todoStatuses, id, launch.item.status);
        const auto started = persistedStartStatus(launch.item);
        setEntry(statuses, id, started);
        persist(proposal, started, entry(submittedTaskIds, id), item.id);
        co_return;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (runtime::isCancellation(failure)) {
        // Stopped, not failed: only a to-do the backend already made is written back, so its
        // link is kept; the launch's fate is the to-do's own to tell.
        if (const auto todo = entry(todoIds, id); todo && previousTodo != todo)
            persist(proposal, "added_to_todos", std::nullopt, *todo);
        co_return;
    }
    setEntry(statuses, id, std::string("failed"));
    setEntry(errors, id, runtime::describeFailure(failure, "unknown error"));
    persist(proposal, "failed", entry(submittedTaskIds, id), entry(todoIds, id));
}

boost::asio::awaitable<TodoWorkerLaunchResponse> MeetingActionProposalStore::launchWorkerIfNeeded(
    const TodoItemDetailResponse& item)
{
    if (item.status == "open") {
        auto launch = launchTodoWorker(client(), item.id, item.revision);
        co_return co_await std::move(launch);
    }
    const bool running = item.status == "in_progress" || item.status == "ready_for_review" || item.status == "completed";
    if (!running || item.workerAttempts.empty())
        throw ProposalActionError(item.status);
    co_return TodoWorkerLaunchResponse{item, item.workerAttempts.back().agentTaskId};
}

void MeetingActionProposalStore::applyWorkerAttempt(const TodoItemDetailResponse& item, const std::string& agentTaskId,
                                                    const std::string& proposalId)
{
    std::string attemptStatus = "processing";
    for (const auto& attempt : item.workerAttempts)
        if (attempt.agentTaskId == agentTaskId) {
            attemptStatus = attempt.status;
            break;
        }
    if (auto previous = entry(submittedTaskIds, proposalId); previous && *previous != agentTaskId)
        taskIdToProposalId_.erase(*previous);
    setEntry(submittedTaskIds, proposalId, agentTaskId);
    taskIdToProposalId_[agentTaskId] = proposalId;
    setEntry(liveStatuses, proposalId, mappedLiveStatus(attemptStatus));
}

AgentStatus MeetingActionProposalStore::mappedLiveStatus(const std::string& status)
{
    static const std::map<std::string, AgentStatus> statuses{
        {"capturing", AgentStatus::capturing},
        {"routing", AgentStatus::routing},
        {"processing", AgentStatus::processing},
        {"awaiting_provider_delegation", AgentStatus::processing},
        {"awaiting_delegated_agents", AgentStatus::processing},
        {"paused", AgentStatus::processing},
        {"awaiting_user_input", AgentStatus::awaitingInput},
        {"needs_clarification", AgentStatus::awaitingInput},
        {"completed", AgentStatus::completed},
    };
    const auto found = statuses.find(status);
    return found == statuses.end() ? AgentStatus::failed : found->second;
}

std::string MeetingActionProposalStore::persistedStartStatus(const TodoItemDetailResponse& item)
{
    const bool lastCompleted = !item.workerAttempts.empty() && item.workerAttempts.back().status == "completed";
    return item.status == "completed" || lastCompleted ? "completed" : "submitted";
}

boost::asio::awaitable<void> MeetingActionProposalStore::submitAllEligible()
{
    if (!meetingId_ || !filename_)
        co_return;
    std::vector<Proposal> eligible;
    for (const auto& proposal : proposals_)
        if (canSubmit(proposal))
            eligible.push_back(proposal);
    for (const auto& proposal : eligible) {
        setEntry(statuses, proposal.id, std::string("submitting"));
        eraseEntry(errors, proposal.id);
    }
    for (auto& proposal : eligible) {
        auto submit = performProposalAction(std::move(proposal), ProposalAction::submit, false);
        co_await std::move(submit);
    }
}

void MeetingActionProposalStore::persist(const Proposal& proposal, std::string status,
                                         std::optional<std::string> agentTaskId, std::optional<std::string> todoId)
{
    const auto orNull = [](const std::optional<std::string>& text) {
        return text ? boost::json::value(*text) : boost::json::value(nullptr);
    };
    boost::json::object body{{"execution_status", status},
                             {"submitted_agent_task_id", orNull(agentTaskId)},
                             {"todo_id", orNull(todoId)}};
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(),
                          writeBack(&client(), *meetingId_, *filename_, proposal.id, boost::json::serialize(body)),
                          boost::asio::detached);
}

void MeetingActionProposalStore::dismiss(const Proposal& proposal)
{
    setEntry(statuses, proposal.id, std::string("dismissed"));
    auto editing = editingIds.get();
    editing.erase(proposal.id);
    editingIds.set(std::move(editing));
    if (meetingId_ && filename_)
        persist(proposal, "dismissed", std::nullopt, std::nullopt);
}

void MeetingActionProposalStore::restore(const Proposal& proposal)
{
    setEntry(statuses, proposal.id, std::string("proposed"));
    eraseEntry(submittedTaskIds, proposal.id);
    eraseEntry(liveStatuses, proposal.id);
    if (meetingId_ && filename_)
        persist(proposal, "proposed", std::nullopt, std::nullopt);
}

boost::asio::awaitable<void> MeetingActionProposalStore::refreshLinkedWorkStatuses()
{
    for (const auto& proposal : proposals_) {
        if (auto todo = entry(todoIds, proposal.id); todo && !todo->empty()) {
            try {
                auto fetch = getTodoItemDetail(client(), *todo);
                const auto item = co_await std::move(fetch);
                setEntry(todoStatuses, proposal.id, item.status);
            } catch (const std::exception&) {
            }
        }
        const auto task = entry(submittedTaskIds, proposal.id);
        if (!task || task->empty() || liveStatuses.get().contains(proposal.id))
            continue;
        try {
            auto fetch = getAgentTask(client(), *task);
            const auto detail = co_await std::move(fetch);
            if (auto status = json::fromRawText<AgentStatus>(detail.status))
                setEntry(liveStatuses, proposal.id, *status);
        } catch (const std::exception&) {
        }
    }
}

void MeetingActionProposalStore::subscribeToAgentEvents()
{
    auto& service = dependencies_.events ? *dependencies_.events : WebSocketService::shared();
    eventCancellable_ = service.eventSubject.subscribe([weak = weak_from_this()](const WebSocketEvent& event) {
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak, event] {
            if (auto self = weak.lock())
                self->handleAgentEvent(event);
        });
    });
}

void MeetingActionProposalStore::handleAgentEvent(const WebSocketEvent& event)
{
    using Kind = WebSocketEvent::Kind;
    const auto* payload = event.message();
    if (!payload)
        return;
    const auto* taskId = payload->if_contains("agent_task_id");
    if (!taskId || !taskId->is_string())
        return;
    const auto found = taskIdToProposalId_.find(std::string(taskId->as_string()));
    if (found == taskIdToProposalId_.end())
        return;
    const auto proposalId = found->second;
    switch (event.kind) {
    case Kind::agentTaskProgress:
        if (const auto* status = payload->if_contains("status"); status && status->is_string() && status->as_string() == "started")
            setEntry(liveStatuses, proposalId, AgentStatus::processing);
        return;
    case Kind::agentTaskResult: {
        const bool clarification = jsonFlag(*payload, "requires_clarification") || jsonFlag(*payload, "needs_clarification");
        setEntry(liveStatuses, proposalId,
                 clarification ? AgentStatus::awaitingInput
                               : jsonFlag(*payload, "success") ? AgentStatus::completed : AgentStatus::failed);
        auto todo = entry(todoIds, proposalId);
        if (!todo || todo->empty())
            return;
        tasks_.spawn("to-do after agent result",
                     [](std::weak_ptr<MeetingActionProposalStore> weak, APIClient* client, std::string todoId,
                        std::string proposal) -> boost::asio::awaitable<void> {
                         std::optional<TodoItemDetailResponse> item;
                         try {
                             auto fetch = getTodoItemDetail(*client, std::move(todoId));
                             item = co_await std::move(fetch);
                         } catch (const std::exception&) {
                         }
                         if (auto self = weak.lock(); self && item)
                             setEntry(self->todoStatuses, proposal, item->status);
                     }(weak_from_this(), &client(), *todo, proposalId));
        return;
    }
    case Kind::checkpointWaiting:
        setEntry(liveStatuses, proposalId, AgentStatus::awaitingInput);
        return;
    case Kind::checkpointResumed:
        setEntry(liveStatuses, proposalId, AgentStatus::processing);
        return;
    default:
        return;
    }
}

} // namespace nuvlo::meeting
