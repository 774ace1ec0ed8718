#include "Settings/ReasoningMemory/ReactMemoryIntelligenceSettingsWebView.h"

#include <boost/json/array.hpp>

namespace nuvlo {

namespace {

template <class Optional>
boost::json::value memoryOrNull(const Optional& value)
{
    return value ? boost::json::value(*value) : boost::json::value(nullptr);
}

} // namespace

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
                                   {"why", memoryOrNull(proposal.why)},
                                   {"confidence", memoryOrNull(proposal.confidence)},
                                   {"createdAt", proposal.createdAt}});
    boost::json::array documentEntries;
    for (const auto& document : documents)
        documentEntries.push_back({{"fileName", document.fileName},
                                   {"sizeBytes", document.sizeBytes},
                                   {"capBytes", memoryOrNull(document.capBytes)},
                                   {"updatedAt", memoryOrNull(document.updatedAt)}});
    boost::json::array modelEntries;
    for (const auto& model : availableModels)
        modelEntries.push_back({{"id", model.id}, {"displayName", model.displayName}});
    return {{"settings",
             {{"memoryAfterTaskEnabled", settings.memoryAfterTaskEnabled},
              {"memoryDailyEnabled", settings.memoryDailyEnabled},
              {"memoryDailyTimeLocal", settings.memoryDailyTimeLocal},
              {"memoryProcessingModel", memoryOrNull(settings.memoryProcessingModel)}}},
            {"proposals", std::move(proposalEntries)},
            {"documents", std::move(documentEntries)},
            {"availableModels", std::move(modelEntries)}};
}

} // namespace nuvlo
