// The reasoning settings the reasoning-defaults pane shows and edits: the reasoning model catalogue
// and selection, the model-handling defaults, the agent-task, writing-assistant and conversation
// defaults and the agent-task turn expansion; and the skills half the skills pane shows: saved
// skills, skill candidates, the skill and memory intelligence schedule and the reconciliation
// session. No operation fails to its caller: a failure leaves the values as they were and puts
// its text in `error` (`skillsStatusMessage` for the skills half). Loads read after the changes
// under way, and again when one begins while they read, so a late load never undoes a change; the
// loads and changes of each backend record take the client's one order of that record, shared
// with every other pane and instance. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Models/AgentTaskSettings.h"
#include "Models/AssistantSessionSettings.h"
#include "Models/ModelServiceInfo.h"
#include "Models/MemoryIntelligenceSettingsDTO.h"
#include "Models/ReasoningSettingsModel.h"
#include "Models/SkillCandidateDTO.h"
#include "Models/SkillDTO.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Settings/LoadChangeOrder.h"

namespace nuvlo {

class APIClient;
class ModelSettingsWriter;

class ReasoningSettingsViewModel : public std::enable_shared_from_this<ReasoningSettingsViewModel> {
public:
    // Model-settings writes go through `writer`.
    ReasoningSettingsViewModel(APIClient& client, std::shared_ptr<ModelSettingsWriter> writer);

    std::vector<ReasoningModelInfo> localModels;
    std::vector<ReasoningModelInfo> apiModels;
    std::vector<ReasoningModelInfo> customModels;
    std::string selectedModelId;
    bool useApiModels = false;
    bool isLoading = true;
    std::optional<std::string> error;

    bool closeAssistantSessionOnInsert = false;
    AssistantOutputPasteMode assistantOutputPasteMode = AssistantOutputPasteMode::always;
    bool useRegionSelection = false;
    std::int64_t modelUnloadDelaySeconds = 300;
    bool keepModelLoadedWhileWindowOpen = true;
    bool agentTaskPushToTalk = false;
    std::int64_t agentTaskPushToTalkThreshold = 750;
    AgentTaskInputModality agentTaskDefaultModality = AgentTaskInputModality::voice;
    bool agentTaskAutoReopenOnCompletion = true;
    std::string agentTaskChainExpansion = "single";
    bool assistantSessionPushToTalk = false;
    std::int64_t assistantSessionPushToTalkThreshold = 750;
    AssistantSessionInputMode assistantSessionDefaultModality = AssistantSessionInputMode::speak;
    bool conversationDefaultConversationOnly = false;

    std::vector<SkillCandidateDTO> skillCandidates;
    std::vector<SkillDTO> savedSkills;
    bool isLoadingSkillsState = false;
    bool isRunningSkillsIntelligence = false;
    std::optional<std::string> skillsStatusMessage;
    std::set<std::string> pendingCandidateActionIDs;
    std::set<std::string> pendingSkillDeletionSlugs;
    bool memoryAfterTaskEnabled = false;
    bool memoryDailyEnabled = false;
    std::string memoryDailyTimeLocal = "03:00";
    std::optional<std::string> memoryProcessingModel;
    bool skillAfterTaskEnabled = false;
    bool skillDailyEnabled = false;
    std::string skillDailyTimeLocal = "03:00";
    std::optional<std::string> skillProcessingModel;
    std::int64_t skillReconciliationMinInstances = 2;
    bool reconciliationActive = false;

    // The installed models that can reason, the API and custom models and the model settings;
    // nothing but isLoading and error changes unless all three reads succeed.
    boost::asio::awaitable<void> loadReasoningModels();
    // The catalogue, then the writing-assistant, agent-task, turn-expansion and conversation
    // settings; a failing step does not stop the later ones.
    boost::asio::awaitable<void> loadAllSettings();
    // Stores the reasoning model and confirms it by reading it back.
    boost::asio::awaitable<void> updateSelectedModel(std::string modelId);

    boost::asio::awaitable<void> updateCloseAssistantSessionOnInsert(bool enabled);
    boost::asio::awaitable<void> updateAssistantOutputPasteMode(AssistantOutputPasteMode mode);
    boost::asio::awaitable<void> updateUseRegionSelection(bool enabled);
    boost::asio::awaitable<void> updateModelUnloadDelay(std::int64_t seconds);
    boost::asio::awaitable<void> updateKeepModelLoadedWhileWindowOpen(bool enabled);

    boost::asio::awaitable<void> updateAgentTaskDefaultModality(AgentTaskInputModality modality);
    boost::asio::awaitable<void> updateAgentTaskAutoReopenOnCompletion(bool enabled);
    boost::asio::awaitable<void> updateAgentTaskPushToTalk(bool enabled);
    boost::asio::awaitable<void> updateAgentTaskPushToTalkThreshold(std::int64_t thresholdMs);
    // Refuses a value outside "single" and "multiple", and a turn while no appearance is cached.
    boost::asio::awaitable<void> updateAgentTaskChainExpansion(std::string value);

    boost::asio::awaitable<void> updateAssistantSessionDefaultModality(AssistantSessionInputMode modality);
    boost::asio::awaitable<void> updateAssistantSessionPushToTalk(bool enabled);
    boost::asio::awaitable<void> updateAssistantSessionPushToTalkThreshold(std::int64_t thresholdMs);

    boost::asio::awaitable<void> updateConversationDefaultConversationOnly(bool enabled);

    // The settings, candidates, skills and reconciliation status together; of overlapping loads
    // only the newest changes anything.
    boost::asio::awaitable<void> loadSkillsState();
    // Each reads the whole settings record, replaces its field and writes it back, in one turn of
    // the record's order that every writer of it takes, so that none writes back a field another
    // has just changed.
    boost::asio::awaitable<void> updateSkillAfterTaskEnabled(bool enabled);
    boost::asio::awaitable<void> updateSkillDailyEnabled(bool enabled);
    boost::asio::awaitable<void> updateSkillDailyTimeLocal(std::string time);
    boost::asio::awaitable<void> updateSkillProcessingModel(std::optional<std::string> modelId);
    // Values below 1 are sent as 1.
    boost::asio::awaitable<void> updateSkillReconciliationMinInstances(std::int64_t value);
    // A slug (or id) already in flight is refused at once; a success reloads.
    boost::asio::awaitable<void> deleteSkill(std::string slug);
    boost::asio::awaitable<void> declineCandidate(std::string id);
    boost::asio::awaitable<void> runIntelligenceNow();
    // Opens the workspace on the backend's active session, or starts one and opens it; brings an
    // open window forward instead. When the window closes the lock lifts, the state reloads and
    // `onWorkspaceClosed` runs.
    boost::asio::awaitable<void> openReconciliationWorkspace(std::function<void()> onWorkspaceClosed);
    // Local models, with the API and custom models when API models are on, by display name.
    std::vector<ReasoningModelInfo> availableSkillProcessingModels() const;

private:
    boost::asio::awaitable<ReasoningSettingsModel> loadModelSettings();
    // GET `path` in the order of loads and changes.
    boost::asio::awaitable<std::string> readInOrder(const char* path);
    // The client's order of the record at `path`.
    LoadChangeOrder& orderOf(const char* path) const;
    void applyModelSettings(const ReasoningSettingsModel& settings);
    std::string selectionFor(const ReasoningSettingsModel& settings) const;

    boost::asio::awaitable<void> loadAssistantSessionSettings();
    boost::asio::awaitable<void> loadAgentTaskSettings();
    boost::asio::awaitable<void> loadAgentTaskChainExpansion();
    boost::asio::awaitable<void> loadConversationSettings();

    // Writes only `key` of the model settings; true when stored, else `error` holds `failurePrefix` and the cause.
    // Callers pass a named value: g++ 12 mishandles a converted temporary in a co_await expression.
    boost::asio::awaitable<bool> writeModelSetting(const char* key, const boost::json::value& value, const char* failurePrefix);
    // PUTs the one-key body to `path`; the same outcome rule.
    boost::asio::awaitable<bool> putOneKey(const char* path, const char* key, const boost::json::value& value,
                                           const char* failurePrefix);
    // The agent-task cache with `change` applied, after a stored agent-task write.
    template <class Change>
    void updateAgentTaskCache(Change change);

    void applyMemoryIntelligenceSettings(const MemoryIntelligenceSettingsDTO& settings);
    template <class Change>
    boost::asio::awaitable<void> updateSkillSettings(Change change);
    template <class Request>
    boost::asio::awaitable<void> runPendingAction(std::set<std::string>& pending, std::string key, Request request,
                                                  const char* failurePrefix);
    void openWorkspaceWindow(std::function<void()> onWorkspaceClosed);

    APIClient& client_;
    std::shared_ptr<ModelSettingsWriter> writer_;
    std::int64_t skillsStateLoadGeneration_ = 0;
    // The reloads after the workspace closes.
    runtime::TaskScope skillsTasks_{"ReasoningSettingsViewModel"};
};

} // namespace nuvlo
