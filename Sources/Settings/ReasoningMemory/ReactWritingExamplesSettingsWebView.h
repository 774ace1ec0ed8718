// The writing-examples pane's bridge on the settings web view: the samples of one writing context
// and its style profile; adding, editing, deleting and copying samples, deleting all of a context
// and analysing its style. A filter change and a copy carry no request id and get no answer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/CommunicationStyleProfile.h"
#include "Models/WritingSample.h"
#include "Settings/ReasoningMemory/ReactWritingExamplesFilter.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactWritingExamplesSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloWritingExamplesSettingsBridge";

    using Id = const std::string&;

    std::function<void(ReactWritingExamplesFilter filter)> onSetContextFilter;
    std::function<void(Id requestId, Id id)> onRequestDeleteSample;
    std::function<void(Id requestId, Id id, Id content, Id contextType, Id recipient)> onRequestUpdateSample;
    // No recipient when the page sent none, or no text.
    std::function<void(Id requestId, Id content, Id contextType, const std::optional<std::string>& recipient)>
        onRequestAddSample;
    std::function<void(Id requestId, ReactWritingExamplesFilter filter)> onRequestDeleteAllSamples;
    std::function<void(Id requestId, ReactWritingExamplesFilter filter)> onAnalyzeStyle;
    std::function<void(Id content)> onCopySampleToClipboard;

    // {"activeFilter", "isLoadingSamples", "samples", "styleProfile"}.
    static Body statePayload(ReactWritingExamplesFilter activeFilter, const std::vector<WritingSample>& samples,
                             const std::optional<CommunicationStyleProfile>& styleProfile, bool isLoadingSamples);

private:
    friend class SettingsPaneBridge;
    explicit ReactWritingExamplesSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
