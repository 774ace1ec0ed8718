#include "Settings/ReasoningMemory/ReactReasoningDefaultsSettingsWebView.h"

#include <type_traits>

#include "Models/AppearanceSettings.h"
#include "Platform/JSON/RawTextEnum.h"
#include "Settings/ReasoningMemory/ReasoningDefaultsSettingsPayloadBuilder.h"
#include "Settings/ReasoningMemory/ReasoningSettingsViewModel.h"

namespace nuvlo {

namespace {

template <class Value>
std::optional<Value> reasoningIntentValue(const SettingsPaneBridge::Body& body, std::string_view key)
{
    if constexpr (std::is_same_v<Value, bool>)
        return SettingsPaneBridge::boolValue(body, key);
    else if constexpr (std::is_same_v<Value, std::int64_t>)
        return SettingsPaneBridge::integerValue(body, key);
    else if constexpr (std::is_same_v<Value, std::string>)
        return SettingsPaneBridge::stringValue(body, key);
    else {
        const auto text = SettingsPaneBridge::stringValue(body, key);
        return text ? json::fromRawText<Value>(*text) : std::nullopt;
    }
}

} // namespace

template <class Value>
void ReactReasoningDefaultsSettingsWebView::dispatch(const std::string& type, const Body& body, std::string_view key,
                                                     const Intent<Value>& callback) const
{
    const auto requestId = stringValue(body, "requestId");
    const auto value = reasoningIntentValue<std::remove_cvref_t<Value>>(body, key);
    if (!requestId || !value) {
        malformed(type);
        return;
    }
    fire(callback, *requestId, *value);
}

void ReactReasoningDefaultsSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    if (type == "requestUpdateSelectedModel")
        dispatch(type, body, "modelId", onRequestUpdateSelectedModel);
    else if (type == "requestUpdateCloseAssistantSessionOnInsert")
        dispatch(type, body, "enabled", onRequestUpdateCloseAssistantSessionOnInsert);
    else if (type == "requestUpdateAssistantOutputPasteMode")
        dispatch(type, body, "mode", onRequestUpdateAssistantOutputPasteMode);
    else if (type == "requestUpdateUseRegionSelection")
        dispatch(type, body, "enabled", onRequestUpdateUseRegionSelection);
    else if (type == "requestUpdateModelUnloadDelay")
        dispatch(type, body, "seconds", onRequestUpdateModelUnloadDelay);
    else if (type == "requestUpdateKeepModelLoadedWhileWindowOpen")
        dispatch(type, body, "enabled", onRequestUpdateKeepModelLoadedWhileWindowOpen);
    else if (type == "requestUpdateAgentTaskDefaultModality")
        dispatch(type, body, "modality", onRequestUpdateAgentTaskDefaultModality);
    else if (type == "requestUpdateAgentTaskAutoReopenOnCompletion")
        dispatch(type, body, "enabled", onRequestUpdateAgentTaskAutoReopenOnCompletion);
    else if (type == "requestUpdateAgentTaskChainExpansion") {
        const auto value = stringValue(body, "value");
        if (value && AppearanceSettings::supportedAgentTaskChainExpansions().contains(*value))
            dispatch(type, body, "value", onRequestUpdateAgentTaskChainExpansion);
        else
            malformed(type);
    } else if (type == "requestUpdateAgentTaskPushToTalk")
        dispatch(type, body, "enabled", onRequestUpdateAgentTaskPushToTalk);
    else if (type == "requestUpdateAgentTaskPushToTalkThreshold")
        dispatch(type, body, "thresholdMs", onRequestUpdateAgentTaskPushToTalkThreshold);
    else if (type == "requestUpdateAssistantSessionDefaultModality")
        dispatch(type, body, "modality", onRequestUpdateAssistantSessionDefaultModality);
    else if (type == "requestUpdateAssistantSessionPushToTalk")
        dispatch(type, body, "enabled", onRequestUpdateAssistantSessionPushToTalk);
    else if (type == "requestUpdateAssistantSessionPushToTalkThreshold")
        dispatch(type, body, "thresholdMs", onRequestUpdateAssistantSessionPushToTalkThreshold);
    else if (type == "requestUpdateConversationDefaultConversationOnly")
        dispatch(type, body, "enabled", onRequestUpdateConversationDefaultConversationOnly);
    else
        malformed(type);
}

SettingsPaneBridge::Body ReactReasoningDefaultsSettingsWebView::statePayload(const ReasoningSettingsViewModel& viewModel)
{
    return {{"isLoading", viewModel.isLoading},
            {"settings", ReasoningDefaultsSettingsPayloadBuilder::makeSettingsPayload(viewModel)}};
}

void ReactReasoningDefaultsSettingsWebView::sendInit(const ReasoningSettingsViewModel& viewModel) const
{
    SettingsPaneBridge::sendInit(statePayload(viewModel));
}

void ReactReasoningDefaultsSettingsWebView::sendSnapshot(const ReasoningSettingsViewModel& viewModel) const
{
    SettingsPaneBridge::sendSnapshot(statePayload(viewModel));
}

} // namespace nuvlo
