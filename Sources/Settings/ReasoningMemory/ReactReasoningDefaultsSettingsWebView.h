// The reasoning-defaults pane's bridge on the settings web view: the default reasoning model and
// the writing-assistant, agent-task and conversation defaults. Each intent reaches its callback
// only with a text request id and a value of its kind, choices already parsed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Models/AgentTaskSettings.h"
#include "Models/AssistantSessionSettings.h"
#include "Models/ReasoningSettingsModel.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReasoningSettingsViewModel;

class ReactReasoningDefaultsSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloReasoningDefaultsSettingsBridge";

    template <class Value>
    using Intent = std::function<void(const std::string& requestId, Value value)>;

    Intent<const std::string&> onRequestUpdateSelectedModel;
    Intent<bool> onRequestUpdateCloseAssistantSessionOnInsert;
    Intent<AssistantOutputPasteMode> onRequestUpdateAssistantOutputPasteMode;
    Intent<bool> onRequestUpdateUseRegionSelection;
    // Seconds and milliseconds with any fraction dropped.
    Intent<std::int64_t> onRequestUpdateModelUnloadDelay;
    Intent<bool> onRequestUpdateKeepModelLoadedWhileWindowOpen;
    Intent<AgentTaskInputModality> onRequestUpdateAgentTaskDefaultModality;
    Intent<bool> onRequestUpdateAgentTaskAutoReopenOnCompletion;
    // Only "single" or "multiple".
    Intent<const std::string&> onRequestUpdateAgentTaskChainExpansion;
    Intent<bool> onRequestUpdateAgentTaskPushToTalk;
    Intent<std::int64_t> onRequestUpdateAgentTaskPushToTalkThreshold;
    Intent<AssistantSessionInputMode> onRequestUpdateAssistantSessionDefaultModality;
    Intent<bool> onRequestUpdateAssistantSessionPushToTalk;
    Intent<std::int64_t> onRequestUpdateAssistantSessionPushToTalkThreshold;
    Intent<bool> onRequestUpdateConversationDefaultConversationOnly;

    // {"isLoading", "settings"} of the view model as it is now.
    static Body statePayload(const ReasoningSettingsViewModel& viewModel);
    void sendInit(const ReasoningSettingsViewModel& viewModel) const;
    void sendSnapshot(const ReasoningSettingsViewModel& viewModel) const;

private:
    friend class SettingsPaneBridge;
    explicit ReactReasoningDefaultsSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
    // The intent's value read from `key` as `Value`; malformed when the id or the value fails.
    template <class Value>
    void dispatch(const std::string& type, const Body& body, std::string_view key, const Intent<Value>& callback) const;
};

} // namespace nuvlo
