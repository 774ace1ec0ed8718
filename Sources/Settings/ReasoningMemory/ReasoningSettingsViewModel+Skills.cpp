// The skills half of the reasoning settings: skills, candidates, the intelligence schedule and
// the reconciliation session, each failure a text in `skillsStatusMessage`.
#include <algorithm>
#include <exception>
#include <functional>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "Platform/Runtime/FailureDescription.h"
#include "Services/MemoryIntelligence/MemoryIntelligenceAPI.h"
#include "Settings/ReasoningMemory/ReasoningSettingsViewModel.h"
#include "Settings/ReasoningMemory/ReconciliationWorkspaceLauncher.h"

namespace nuvlo {

namespace {

std::string skillsFailureText(const char* prefix, const std::exception_ptr& failure)
{
    return prefix + runtime::describeFailure(failure, "Unknown error");
}

std::string skillsRunSummary(const MemoryRunNowDTO& run)
{
    if (run.errors.empty())
        return "Added " + std::to_string(run.memoryProposalsAdded) + " memory proposal(s) and "
             + std::to_string(run.skillCandidatesAdded) + " skill candidate(s).";
    std::string joined;
    for (const auto& error : run.errors)
        joined += (joined.empty() ? "" : ", ") + error;
    return "Completed with errors: " + joined;
}

} // namespace

void ReasoningSettingsViewModel::applyMemoryIntelligenceSettings(const MemoryIntelligenceSettingsDTO& settings)
{
    memoryAfterTaskEnabled = settings.memoryAfterTaskEnabled;
    memoryDailyEnabled = settings.memoryDailyEnabled;
    memoryDailyTimeLocal = settings.memoryDailyTimeLocal;
    memoryProcessingModel = settings.memoryProcessingModel;
    skillAfterTaskEnabled = settings.skillAfterTaskEnabled;
    skillDailyEnabled = settings.skillDailyEnabled;
    skillDailyTimeLocal = settings.skillDailyTimeLocal;
    skillProcessingModel = settings.skillProcessingModel;
    skillReconciliationMinInstances = settings.skillReconciliationMinInstances;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::loadSkillsState()
{
    using namespace boost::asio::experimental::awaitable_operators;
    const auto generation = ++skillsStateLoadGeneration_;
    isLoadingSkillsState = true;
    skillsStatusMessage.reset();
    using SkillsState = std::tuple<MemoryIntelligenceSettingsDTO, std::vector<SkillCandidateDTO>, std::vector<SkillDTO>,
                                   ReconciliationStatusDTO>;
    std::function<boost::asio::awaitable<SkillsState>()> read = [this] {
        auto settings = getMemoryIntelligenceSettings(client_);
        auto candidates = listSkillCandidates(client_);
        auto skills = listSkills(client_);
        auto status = getReconciliationStatus(client_);
        return std::move(settings) && std::move(candidates) && std::move(skills) && std::move(status);
    };
    std::exception_ptr failure;
    std::optional<SkillsState> loaded;
    try {
        auto reading = orderOf(memoryIntelligenceSettingsPath).load(std::move(read));
        loaded = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation != skillsStateLoadGeneration_)
        co_return;
    if (failure) {
        skillsStatusMessage = skillsFailureText("Error loading skills: ", failure);
    } else {
        applyMemoryIntelligenceSettings(std::get<0>(*loaded));
        skillCandidates = std::move(std::get<1>(*loaded));
        savedSkills = std::move(std::get<2>(*loaded));
        reconciliationActive = std::get<3>(*loaded).active;
    }
    isLoadingSkillsState = false;
}

template <class Change>
boost::asio::awaitable<void> ReasoningSettingsViewModel::updateSkillSettings(Change change)
{
    // The whole record is read and written back within one turn of the record's order, which the
    // memory-intelligence pane's changes take too, so none lands between the read and the write.
    auto taking = orderOf(memoryIntelligenceSettingsPath).takeTurn();
    const auto turn = co_await std::move(taking);
    std::exception_ptr failure;
    std::optional<MemoryIntelligenceSettingsDTO> stored;
    try {
        auto settings = co_await getMemoryIntelligenceSettings(client_);
        change(settings);
        auto update = updateMemoryIntelligenceSettings(client_, std::move(settings));
        stored = co_await std::move(update);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        skillsStatusMessage = skillsFailureText("Error updating skill settings: ", failure);
    else
        applyMemoryIntelligenceSettings(*stored);
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateSkillAfterTaskEnabled(bool enabled)
{
    auto change = [enabled](MemoryIntelligenceSettingsDTO& settings) { settings.skillAfterTaskEnabled = enabled; };
    co_await updateSkillSettings(change);
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateSkillDailyEnabled(bool enabled)
{
    auto change = [enabled](MemoryIntelligenceSettingsDTO& settings) { settings.skillDailyEnabled = enabled; };
    co_await updateSkillSettings(change);
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateSkillDailyTimeLocal(std::string time)
{
    auto change = [time](MemoryIntelligenceSettingsDTO& settings) { settings.skillDailyTimeLocal = time; };
    co_await updateSkillSettings(change);
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateSkillProcessingModel(std::optional<std::string> modelId)
{
    auto change = [modelId](MemoryIntelligenceSettingsDTO& settings) { settings.skillProcessingModel = modelId; };
    co_await updateSkillSettings(change);
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateSkillReconciliationMinInstances(std::int64_t value)
{
    const auto stored = std::max<std::int64_t>(value, 1);
    auto change = [stored](MemoryIntelligenceSettingsDTO& settings) { settings.skillReconciliationMinInstances = stored; };
    co_await updateSkillSettings(change);
}

template <class Request>
boost::asio::awaitable<void> ReasoningSettingsViewModel::runPendingAction(std::set<std::string>& pending, std::string key,
                                                                          Request request, const char* failurePrefix)
{
    if (!pending.insert(key).second)
        co_return;
    std::exception_ptr failure;
    try {
        auto sent = request(client_, key);
        co_await std::move(sent);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        skillsStatusMessage = skillsFailureText(failurePrefix, failure);
    else
        co_await loadSkillsState();
    pending.erase(key);
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::deleteSkill(std::string slug)
{
    auto request = nuvlo::deleteSkill;
    co_await runPendingAction(pendingSkillDeletionSlugs, slug, request, "Error deleting skill: ");
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::declineCandidate(std::string id)
{
    auto request = declineSkillCandidate;
    co_await runPendingAction(pendingCandidateActionIDs, id, request, "Error declining candidate: ");
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::runIntelligenceNow()
{
    isRunningSkillsIntelligence = true;
    skillsStatusMessage.reset();
    std::exception_ptr failure;
    std::optional<MemoryRunNowDTO> run;
    try {
        run = co_await runMemoryIntelligenceNow(client_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        skillsStatusMessage = skillsFailureText("Error running skill intelligence: ", failure);
    } else {
        co_await loadSkillsState();
        skillsStatusMessage = skillsRunSummary(*run);
    }
    isRunningSkillsIntelligence = false;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::openReconciliationWorkspace(std::function<void()> onWorkspaceClosed)
{
    auto& launcher = ReconciliationWorkspaceLauncher::shared();
    bool active = false;
    try {
        active = (co_await getReconciliationStatus(client_)).active;
    } catch (...) {
        // An unknown status is taken as none: a session is started.
    }
    if (active) {
        reconciliationActive = true;
        // A session left by an earlier run gets its window too, or it would lock the pane for good.
        if (!launcher.bringToFront())
            openWorkspaceWindow(std::move(onWorkspaceClosed));
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await startReconciliationSession(client_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        skillsStatusMessage = skillsFailureText("Error starting reconciliation: ", failure);
        co_return;
    }
    reconciliationActive = true;
    openWorkspaceWindow(std::move(onWorkspaceClosed));
}

void ReasoningSettingsViewModel::openWorkspaceWindow(std::function<void()> onWorkspaceClosed)
{
    std::weak_ptr<ReasoningSettingsViewModel> weak = weak_from_this();
    ReconciliationWorkspaceLauncher::shared().open([weak, onWorkspaceClosed = std::move(onWorkspaceClosed)] {
        auto self = weak.lock();
        if (!self)
            return;
        self->reconciliationActive = false;
        self->skillsTasks_.spawn(
            "skills reload after reconciliation",
            [](std::weak_ptr<ReasoningSettingsViewModel> weak, std::function<void()> closed) -> boost::asio::awaitable<void> {
                if (auto self = weak.lock())
                    co_await self->loadSkillsState();
                if (closed && !weak.expired())
                    closed();
            }(weak, onWorkspaceClosed));
    });
}

std::vector<ReasoningModelInfo> ReasoningSettingsViewModel::availableSkillProcessingModels() const
{
    auto models = localModels;
    if (useApiModels) {
        models.insert(models.end(), apiModels.begin(), apiModels.end());
        models.insert(models.end(), customModels.begin(), customModels.end());
    }
    std::ranges::stable_sort(models, {}, &ReasoningModelInfo::displayName);
    return models;
}

} // namespace nuvlo
