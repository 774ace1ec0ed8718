// The skills pane's bridge on the settings web view: the skill-intelligence schedule, evaluator
// model and reconciliation threshold, declining candidates, deleting skills, running intelligence
// now, and opening skills, candidates and the reconciliation workspace. The opens carry no
// request id and get no answer; there is no load error (load failures are the state's status).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReasoningSettingsViewModel;

class ReactSkillsSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloSkillsSettingsBridge";

    std::function<void(const std::string& requestId, bool enabled)> onRequestUpdateSkillAfterTaskEnabled;
    std::function<void(const std::string& requestId, bool enabled)> onRequestUpdateSkillDailyEnabled;
    std::function<void(const std::string& requestId, const std::string& time)> onRequestUpdateSkillDailyTimeLocal;
    std::function<void(const std::string& requestId, const std::optional<std::string>& modelId)>
        onRequestUpdateSkillProcessingModel;
    std::function<void(const std::string& requestId, std::int64_t minInstances)> onRequestUpdateSkillReconciliationMinInstances;
    std::function<void(const std::string& requestId, const std::string& id)> onRequestDeclineCandidate;
    std::function<void(const std::string& requestId, const std::string& slug)> onRequestDeleteSkill;
    std::function<void(const std::string& requestId)> onRequestRunIntelligenceNow;
    std::function<void(const std::string& id)> onOpenSkillCandidate;
    std::function<void(const std::string& slug)> onOpenSkill;
    std::function<void()> onOpenReconciliationWorkspace;
    std::function<void()> onFocusReconciliationWorkspace;

    // The pane's whole state, its 14 keys at the top level.
    static Body statePayload(const ReasoningSettingsViewModel& viewModel);

private:
    friend class SettingsPaneBridge;
    explicit ReactSkillsSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
