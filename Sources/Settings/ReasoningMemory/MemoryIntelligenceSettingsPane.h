// The settings window's side of the memory-intelligence pane: it keeps the settings, proposals,
// documents and offered models it loaded, changes one setting at a time, runs memory
// intelligence, declines proposals and opens the editor. It has no load generation: overlapping
// operations each answer with what they got, but a load reads after the changes under way (a
// setting, a run, a decline), and again when one begins while it reads, in the client's one order
// of the settings record, which the skills pane's changes of it take too.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/MemoryDocumentDTO.h"
#include "Models/MemoryIntelligenceSettingsDTO.h"
#include "Models/MemoryProposalDTO.h"
#include "Models/ModelServiceInfo.h"
#include "Services/Settings/LoadChangeOrder.h"
#include "Settings/ReasoningMemory/ProfileEditorRequest.h"
#include "Settings/ReasoningMemory/ReactMemorySettingPatch.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactMemoryIntelligenceSettingsWebView;

class MemoryIntelligenceSettingsPane final : public SettingsPaneOf<MemoryIntelligenceSettingsPane> {
public:
    explicit MemoryIntelligenceSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    struct MemoryIntelligenceRead {
        MemoryIntelligenceSettingsDTO settings;
        std::vector<MemoryDocumentDTO> documents;
        std::vector<MemoryProposalDTO> proposals;
    };
    boost::asio::awaitable<void> loadMemoryIntelligenceAndSendInit();
    boost::asio::awaitable<MemoryIntelligenceRead> readMemoryIntelligence();
    boost::asio::awaitable<void> putMemorySetting(std::string requestId, ReactMemorySettingPatch patch);
    boost::asio::awaitable<void> runMemoryIntelligenceNow(std::string requestId);
    boost::asio::awaitable<void> declineMemoryProposal(std::string requestId, std::string id);
    // Lists the documents and proposals again and sends a snapshot with `settings`; false when a list failed.
    boost::asio::awaitable<bool> reloadMemoryListsAndSendSnapshot(std::shared_ptr<ReactMemoryIntelligenceSettingsWebView> bridge,
                                                                  MemoryIntelligenceSettingsDTO settings);
    void sendMemoryIntelligenceState(const ReactMemoryIntelligenceSettingsWebView& bridge, bool asInit,
                                     const MemoryIntelligenceSettingsDTO& settings) const;
    void openMemoryEditor(const ProfileEditorRequest& request);
    // The cached settings; without them the request is refused.
    std::optional<MemoryIntelligenceSettingsDTO> memorySettingsForRequest(const ReactMemoryIntelligenceSettingsWebView& bridge,
                                                                          const std::string& requestId) const;

    std::shared_ptr<ReactMemoryIntelligenceSettingsWebView> memoryWebView;
    std::optional<MemoryIntelligenceSettingsDTO> memorySettingsCache;
    std::vector<MemoryProposalDTO> memoryProposalsCache;
    std::vector<MemoryDocumentDTO> memoryDocumentsCache;
    std::vector<ReasoningModelInfo> availableMemoryModelsCache;
    LoadChangeOrder& memoryOrder;
};

} // namespace nuvlo
