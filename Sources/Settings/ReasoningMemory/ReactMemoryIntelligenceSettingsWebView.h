// The memory-intelligence pane's bridge on the settings web view: the settings, the pending
// memory proposals and the memory documents, a run now, declining a proposal and opening a
// document or a proposal in the editor. The two opens carry no request id and get no answer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Models/MemoryDocumentDTO.h"
#include "Models/MemoryIntelligenceSettingsDTO.h"
#include "Models/MemoryProposalDTO.h"
#include "Models/ModelServiceInfo.h"
#include "Settings/ReasoningMemory/ReactMemorySettingPatch.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactMemoryIntelligenceSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloMemoryIntelligenceSettingsBridge";

    std::function<void(const std::string& requestId, const ReactMemorySettingPatch& patch)> onUpdateSetting;
    std::function<void(const std::string& requestId)> onRunIntelligenceNow;
    std::function<void(const std::string& requestId, const std::string& id)> onDeclineProposal;
    std::function<void(const std::string& fileName)> onOpenMemoryFile;
    std::function<void(const std::string& id)> onOpenMemoryProposal;

    // {"settings", "proposals", "documents", "availableModels"}, lists in the given order.
    static Body statePayload(const MemoryIntelligenceSettingsDTO& settings, const std::vector<MemoryProposalDTO>& proposals,
                             const std::vector<MemoryDocumentDTO>& documents,
                             const std::vector<ReasoningModelInfo>& availableModels);

private:
    friend class SettingsPaneBridge;
    explicit ReactMemoryIntelligenceSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
