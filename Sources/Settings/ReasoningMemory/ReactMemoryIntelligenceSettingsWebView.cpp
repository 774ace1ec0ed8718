#include "Settings/ReasoningMemory/ReactMemoryIntelligenceSettingsWebView.h"

#include <boost/json/array.hpp>

#include "Platform/JSON/ValueOrNull.h"

namespace nuvlo {

void ReactMemoryIntelligenceSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    if (type == "updateSetting") {
        const auto patch = ReactMemorySettingPatch::fromBody(body);
        if (requestId && patch)
            return fire(onUpdateSetting, *requestId, *patch);
    } else if (type == "runIntelligenceNow") {
        if (requestId)
            return fire(onRunIntelligenceNow, *requestId);
    } else if (type == "declineProposal") {
        const auto id = stringValue(body, "id");
        if (requestId && id)
            return fire(onDeclineProposal, *requestId, *id);
    } else if (type == "openMemoryFile") {
        if (const auto fileName = stringValue(body, "fileName"))
            return fire(onOpenMemoryFile, *fileName);
    } else if (type == "openMemoryProposal") {
        if (const auto id = stringValue(body, "id"))
            return fire(onOpenMemoryProposal, *id);
    }
    malformed(type);
}

SettingsPaneBridge::Body ReactMemoryIntelligenceSettingsWebView::statePayload(
    const MemoryIntelligenceSettingsDTO& settings, const std::vector<MemoryProposalDTO>& proposals,
    const std::vector<MemoryDocumentDTO>& documents, const std::vector<ReasoningModelInfo>& availableModels)
{
    boost::json::array proposalEntries;
    for (const auto& proposal : proposals)
        proposalEntries.push_back({{"id", proposal.id},
                                   {"targetFileName", proposal.targetFileName},
                                   {"entry", proposal.entry},
                                   {"why", json::valueOrNull(proposal.why)},
                                   {"confidence", json::valueOrNull(proposal.confidence)},
                                   {"createdAt", proposal.createdAt}});
    boost::json::array documentEntries;
    for (const auto& document : documents)
        documentEntries.push_back({{"fileName", document.fileName},
                                   {"sizeBytes", document.sizeBytes},
                                   {"capBytes", json::valueOrNull(document.capBytes)},
                                   {"updatedAt", json::valueOrNull(document.updatedAt)}});
    boost::json::array modelEntries;
    for (const auto& model : availableModels)
        modelEntries.push_back({{"id", model.id}, {"displayName", model.displayName}});
    return {{"settings",
             {{"memoryAfterTaskEnabled", settings.memoryAfterTaskEnabled},
              {"memoryDailyEnabled", settings.memoryDailyEnabled},
              {"memoryDailyTimeLocal", settings.memoryDailyTimeLocal},
              {"memoryProcessingModel", json::valueOrNull(settings.memoryProcessingModel)}}},
            {"proposals", std::move(proposalEntries)},
            {"documents", std::move(documentEntries)},
            {"availableModels", std::move(modelEntries)}};
}

} // namespace nuvlo
