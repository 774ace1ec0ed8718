#include "Settings/ReasoningMemory/ReasoningDefaultsSettingsPane.h"

#include <algorithm>

#include "Settings/ReasoningMemory/ReactReasoningDefaultsSettingsWebView.h"
#include "Settings/ReasoningMemory/ReasoningSettingsViewModel.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

using ReasoningDefaults = ReasoningSettingsViewModel;

bool isReasoningThresholdAllowed(std::int64_t thresholdMs)
{
    // Taken as unsigned, so a negative value is refused like a large one.
    const auto unsignedValue = static_cast<std::uint64_t>(thresholdMs);
    return unsignedValue >= 500 && unsignedValue <= 5000;
}

constexpr const char* thresholdRefusal = "Push-to-talk thresholds must be between 500 and 5000 milliseconds.";

} // namespace

template <class Value, class Stored>
void ReasoningDefaultsSettingsPane::startReasoningDefaultsUpdate(const std::string& requestId,
                                                                 boost::asio::awaitable<void> (ReasoningSettingsViewModel::*update)(Value),
                                                                 Stored ReasoningSettingsViewModel::*field, Value value,
                                                                 const char* failureMessage)
{
    ReasoningDefaultsApply apply = [update, value](ReasoningDefaults& viewModel) { return (viewModel.*update)(value); };
    ReasoningDefaultsTest isSuccessful = [field, value](const ReasoningDefaults& viewModel) {
        return viewModel.*field == value;
    };
    startChange("reasoning defaults update",
              performReasoningDefaultsUpdate(requestId, std::move(apply), std::move(isSuccessful), failureMessage));
}

ReasoningDefaultsSettingsPane::ReasoningDefaultsSettingsPane(SettingsPaneHost& host, std::shared_ptr<ModelSettingsWriter> modelSettingsWriter)
    : SettingsPaneOf(host)
    , reasoningDefaultsViewModel(std::make_shared<ReasoningSettingsViewModel>(client_, std::move(modelSettingsWriter)))
{
}

void ReasoningDefaultsSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    reasoningDefaultsWebView = SettingsPaneBridge::make<ReactReasoningDefaultsSettingsWebView>(webView);
    const auto& bridge = reasoningDefaultsWebView;
    using Self = ReasoningDefaultsSettingsPane;
    using Id = const std::string&;
    bridge->onReady = weakly([](Self& self) {
        self.startTask("reasoning defaults load", self.loadReasoningDefaultsSettingsAndSendInit());
    });
    bridge->onRequestUpdateSelectedModel = weakly([](Self& self, Id requestId, const std::string& modelId) {
        if (!self.isReasoningDefaultsModelAvailable(modelId))
            return self.rejectReasoningDefaultsRequest(requestId, "That reasoning model is no longer available.");
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateSelectedModel, &ReasoningDefaults::selectedModelId,
                                          modelId, "Failed to update the default reasoning model.");
    });
    bridge->onRequestUpdateCloseAssistantSessionOnInsert = weakly([](Self& self, Id requestId, bool enabled) {
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateCloseAssistantSessionOnInsert,
                                          &ReasoningDefaults::closeAssistantSessionOnInsert, enabled,
                                          "Failed to update the close-on-insert setting.");
    });
    bridge->onRequestUpdateAssistantOutputPasteMode = weakly([](Self& self, Id requestId, AssistantOutputPasteMode mode) {
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateAssistantOutputPasteMode,
                                          &ReasoningDefaults::assistantOutputPasteMode, mode, "Failed to update the paste setting.");
    });
    bridge->onRequestUpdateUseRegionSelection = weakly([](Self& self, Id requestId, bool enabled) {
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateUseRegionSelection,
                                          &ReasoningDefaults::useRegionSelection, enabled,
                                          "Failed to update the region-selection setting.");
    });
    bridge->onRequestUpdateModelUnloadDelay = weakly([](Self& self, Id requestId, std::int64_t seconds) {
        if (static_cast<std::uint64_t>(seconds) > 7200)
            return self.rejectReasoningDefaultsRequest(requestId, "The unload delay must be between Immediately and 2 hours.");
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateModelUnloadDelay,
                                          &ReasoningDefaults::modelUnloadDelaySeconds, seconds,
                                          "Failed to update the model unload delay.");
    });
    bridge->onRequestUpdateKeepModelLoadedWhileWindowOpen = weakly([](Self& self, Id requestId, bool enabled) {
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateKeepModelLoadedWhileWindowOpen,
                                          &ReasoningDefaults::keepModelLoadedWhileWindowOpen, enabled,
                                          "Failed to update the keep-loaded setting.");
    });
    bridge->onRequestUpdateAgentTaskDefaultModality = weakly([](Self& self, Id requestId, AgentTaskInputModality modality) {
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateAgentTaskDefaultModality,
                                          &ReasoningDefaults::agentTaskDefaultModality, modality,
                                          "Failed to update the Tesmar default input mode.");
    });
    bridge->onRequestUpdateAgentTaskAutoReopenOnCompletion = weakly([](Self& self, Id requestId, bool enabled) {
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateAgentTaskAutoReopenOnCompletion,
                                          &ReasoningDefaults::agentTaskAutoReopenOnCompletion, enabled,
                                          "Failed to update the auto-reopen setting.");
    });
    bridge->onRequestUpdateAgentTaskChainExpansion = weakly([](Self& self, Id requestId, const std::string& value) {
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateAgentTaskChainExpansion,
                                          &ReasoningDefaults::agentTaskChainExpansion, value,
                                          "Failed to update the turn expansion setting.");
    });
    bridge->onRequestUpdateAgentTaskPushToTalk = weakly([](Self& self, Id requestId, bool enabled) {
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateAgentTaskPushToTalk,
                                          &ReasoningDefaults::agentTaskPushToTalk, enabled, "Failed to update Tesmar push-to-talk.");
    });
    bridge->onRequestUpdateAgentTaskPushToTalkThreshold = weakly([](Self& self, Id requestId, std::int64_t thresholdMs) {
        if (!isReasoningThresholdAllowed(thresholdMs))
            return self.rejectReasoningDefaultsRequest(requestId, thresholdRefusal);
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateAgentTaskPushToTalkThreshold,
                                          &ReasoningDefaults::agentTaskPushToTalkThreshold, thresholdMs,
                                          "Failed to update the Tesmar push-to-talk threshold.");
    });
    bridge->onRequestUpdateAssistantSessionDefaultModality =
        weakly([](Self& self, Id requestId, AssistantSessionInputMode modality) {
            self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateAssistantSessionDefaultModality,
                                              &ReasoningDefaults::assistantSessionDefaultModality, modality,
                                              "Failed to update the Vask default input mode.");
        });
    bridge->onRequestUpdateAssistantSessionPushToTalk = weakly([](Self& self, Id requestId, bool enabled) {
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateAssistantSessionPushToTalk,
                                          &ReasoningDefaults::assistantSessionPushToTalk, enabled,
                                          "Failed to update Vask push-to-talk.");
    });
    bridge->onRequestUpdateAssistantSessionPushToTalkThreshold = weakly([](Self& self, Id requestId, std::int64_t thresholdMs) {
        if (!isReasoningThresholdAllowed(thresholdMs))
            return self.rejectReasoningDefaultsRequest(requestId, thresholdRefusal);
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateAssistantSessionPushToTalkThreshold,
                                          &ReasoningDefaults::assistantSessionPushToTalkThreshold, thresholdMs,
                                          "Failed to update the Vask push-to-talk threshold.");
    });
    bridge->onRequestUpdateConversationDefaultConversationOnly = weakly([](Self& self, Id requestId, bool enabled) {
        self.startReasoningDefaultsUpdate(requestId, &ReasoningDefaults::updateConversationDefaultConversationOnly,
                                          &ReasoningDefaults::conversationDefaultConversationOnly, enabled,
                                          "Failed to update the Conversation only default.");
    });
}

void ReasoningDefaultsSettingsPane::detach()
{
    detachBridge(reasoningDefaultsWebView);
}

boost::asio::awaitable<void> ReasoningDefaultsSettingsPane::loadReasoningDefaultsSettingsAndSendInit()
{
    const auto generation = reasoningDefaultsLoadGeneration;
    const auto viewModel = reasoningDefaultsViewModel;
    co_await viewModel->loadAllSettings();
    if (generation != reasoningDefaultsLoadGeneration || !reasoningDefaultsWebView)
        co_return;
    if (viewModel->error)
        reasoningDefaultsWebView->sendLoadError(viewModel->error->empty() ? "Failed to load reasoning defaults settings."
                                                                          : *viewModel->error);
    else
        reasoningDefaultsWebView->sendInit(*viewModel);
}

bool ReasoningDefaultsSettingsPane::isReasoningDefaultsModelAvailable(const std::string& modelId) const
{
    const auto& viewModel = *reasoningDefaultsViewModel;
    const auto listed = [&](const std::vector<ReasoningModelInfo>& models) {
        return std::ranges::any_of(models, [&](const auto& model) { return model.id == modelId; });
    };
    if (listed(viewModel.localModels))
        return true;
    return viewModel.useApiModels && (listed(viewModel.apiModels) || listed(viewModel.customModels));
}

void ReasoningDefaultsSettingsPane::rejectReasoningDefaultsRequest(const std::string& requestId, const std::string& message)
{
    if (!reasoningDefaultsWebView)
        return;
    reasoningDefaultsWebView->sendSnapshot(*reasoningDefaultsViewModel);
    reasoningDefaultsWebView->sendIntentResult(requestId, "error", message);
}

boost::asio::awaitable<void> ReasoningDefaultsSettingsPane::performReasoningDefaultsUpdate(std::string requestId,
                                                                                           ReasoningDefaultsApply apply,
                                                                                           ReasoningDefaultsTest isSuccessful,
                                                                                           std::string failureMessage)
{
    // A load under way still sends its init: the view model orders it after this change.
    const auto generation = reasoningDefaultsLoadGeneration;
    const auto viewModel = reasoningDefaultsViewModel;
    const auto bridge = reasoningDefaultsWebView;
    if (!bridge)
        co_return;
    viewModel->error.reset();
    auto update = apply(*viewModel);
    co_await std::move(update);
    const auto error = viewModel->error;
    if (!error && isSuccessful(*viewModel)) {
        bridge->sendIntentResult(requestId, "success");
        co_return;
    }
    // A page gone meanwhile needs no snapshot; the next one reads its own.
    if (!bridge->webView())
        co_return;
    co_await viewModel->loadAllSettings();
    if (generation == reasoningDefaultsLoadGeneration)
        bridge->sendSnapshot(*viewModel);
    bridge->sendIntentResult(requestId, "error", error.value_or(failureMessage));
}

} // namespace nuvlo
