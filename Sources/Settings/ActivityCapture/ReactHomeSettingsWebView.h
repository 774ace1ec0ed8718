// The home pane's bridge on the settings web view: the ready message, the switches, the two model
// choices and the three actions. A switch's "value" is a number or a Boolean, any non-zero number
// being on.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Settings/ActivityCapture/ReactHomeQuickToggleField.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactHomeSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloHomeSettingsBridge";

    using Action = std::function<void(const std::string& requestId)>;
    using ModelChoice = std::function<void(const std::string& requestId, const std::string& modelId)>;

    std::function<void(const std::string& requestId, ReactHomeQuickToggleField field, bool value)> onUpdateToggle;
    ModelChoice onUpdateSelectedModel;
    ModelChoice onUpdateSelectedTranscriptionModel;
    Action onOpenSetupAssistant;
    Action onOpenPowerUserGuide;
    Action onReportProblem;

private:
    friend class SettingsPaneBridge;
    explicit ReactHomeSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
    // True when the body held what the intent needs and the callback (if any) ran.
    bool handleToggle(const Body& body) const;
    bool handleModelChoice(const ModelChoice& callback, const Body& body) const;
    bool handleAction(const Action& callback, const Body& body) const;
};

} // namespace nuvlo
