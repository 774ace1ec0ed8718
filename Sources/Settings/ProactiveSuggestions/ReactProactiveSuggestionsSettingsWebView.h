// The proactive-suggestions pane's bridge on the settings web view: the ready message and the
// nine update requests, each with the page's request id.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactProactiveSuggestionsSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloProactiveSuggestionsSettingsBridge";

    template <class Value>
    using Intent = std::function<void(const std::string& requestId, Value value)>;
    using CapabilityIntent = std::function<void(const std::string& requestId, const std::string& capability, bool enabled)>;

    Intent<bool> onRequestUpdateEnabled;
    Intent<const std::string&> onRequestUpdateMode;
    Intent<double> onRequestUpdateFrequencySeconds;
    Intent<const std::string&> onRequestUpdateEvaluationModel;
    Intent<double> onRequestUpdateMinimumConfidence;
    Intent<double> onRequestUpdateCooldownMinutes;
    CapabilityIntent onRequestUpdateEnabledCapability;
    CapabilityIntent onRequestUpdateAutoExecuteCapability;
    Intent<const std::vector<std::string>&> onRequestUpdateExcludedAppNames;

private:
    friend class SettingsPaneBridge;
    explicit ReactProactiveSuggestionsSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
    // Fires `callback` with the request id and the value of `key` read by `read`; false when either is missing or wrong.
    template <class Value, class Read>
    bool fireValue(const Intent<Value>& callback, const Body& body, std::string_view key, Read read) const;
    bool fireCapability(const CapabilityIntent& callback, const Body& body) const;
    bool fireNames(const Body& body) const;
};

} // namespace nuvlo
