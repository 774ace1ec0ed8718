#include "Settings/ReasoningMemory/ReasoningDefaultsSettingsPayloadBuilder.h"

#include <boost/json/array.hpp>

#include "Platform/JSON/RawTextEnum.h"
#include "Settings/ReasoningMemory/ReasoningSettingsViewModel.h"

namespace nuvlo {

namespace {

boost::json::array reasoningModelEntries(const std::vector<ReasoningModelInfo>& models)
{
    boost::json::array entries;
    for (const auto& model : models)
        entries.push_back({{"id", model.id},
                           {"name", model.name},
                           {"displayName", model.displayName},
                           {"provider", model.provider},
                           {"isApiModel", model.isApiModel}});
    return entries;
}

} // namespace

boost::json::object ReasoningDefaultsSettingsPayloadBuilder::makeSettingsPayload(const ReasoningSettingsViewModel& viewModel)
{
    const auto& vm = viewModel;
    return {{"localModels", reasoningModelEntries(vm.localModels)},
            {"apiModels", reasoningModelEntries(vm.apiModels)},
            {"customModels", reasoningModelEntries(vm.customModels)},
            {"selectedModelId", vm.selectedModelId},
            {"useApiModels", vm.useApiModels},
            {"closeAssistantSessionOnInsert", vm.closeAssistantSessionOnInsert},
            {"assistantOutputPasteMode", json::rawText(vm.assistantOutputPasteMode)},
            {"useRegionSelection", vm.useRegionSelection},
            {"modelUnloadDelaySeconds", vm.modelUnloadDelaySeconds},
            {"keepModelLoadedWhileWindowOpen", vm.keepModelLoadedWhileWindowOpen},
            {"agentTaskDefaultModality", json::rawText(vm.agentTaskDefaultModality)},
            {"agentTaskAutoReopenOnCompletion", vm.agentTaskAutoReopenOnCompletion},
            {"agentTaskChainExpansion", vm.agentTaskChainExpansion},
            {"agentTaskPushToTalk", vm.agentTaskPushToTalk},
            {"agentTaskPushToTalkThreshold", vm.agentTaskPushToTalkThreshold},
            {"assistantSessionDefaultModality", json::rawText(vm.assistantSessionDefaultModality)},
            {"assistantSessionPushToTalk", vm.assistantSessionPushToTalk},
            {"assistantSessionPushToTalkThreshold", vm.assistantSessionPushToTalkThreshold},
            {"conversationDefaultConversationOnly", vm.conversationDefaultConversationOnly}};
}

} // namespace nuvlo
