#include "Settings/ReasoningMemory/MemoryIntelligenceSettingsPane.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "Platform/Runtime/ValueOrNone.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/ModelCatalogue.h"
#include "Services/MemoryIntelligence/MemoryIntelligenceAPI.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/ReasoningMemory/MemoryModelOptions.h"
#include "Settings/ReasoningMemory/ProfileEditorLauncher.h"
#include "Settings/ReasoningMemory/ReactMemoryIntelligenceSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

constexpr const char* memoryNotLoaded = "Memory settings have not finished loading.";
constexpr const char* unavailableProposal = "The selected memory proposal is unavailable.";

std::string memoryRunSummary(const MemoryRunNowDTO& run)
{
    if (run.errors.empty())
        return "Added " + std::to_string(run.memoryProposalsAdded) + " memory proposal(s) and " +
               std::to_string(run.skillCandidatesAdded) + " skill candidate(s).";
    std::string joined;
    for (const auto& error : run.errors)
        joined += (joined.empty() ? "" : ", ") + error;
    return "Memory intelligence completed with errors: " + joined;
}

} // namespace

MemoryIntelligenceSettingsPane::MemoryIntelligenceSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , memoryOrder(client_.settingsCaches().orders.of(memoryIntelligenceSettingsPath))
{
}

void MemoryIntelligenceSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    memoryWebView = SettingsPaneBridge::make<ReactMemoryIntelligenceSettingsWebView>(webView);
    const auto& bridge = memoryWebView;
    using Self = MemoryIntelligenceSettingsPane;
    bridge->onReady = weakly([](Self& self) {
        self.startTask("memory intelligence load", self.loadMemoryIntelligenceAndSendInit());
    });
    bridge->onUpdateSetting = weakly([](Self& self, const std::string& requestId, const ReactMemorySettingPatch& patch) {
        self.startTask("memory setting", self.putMemorySetting(requestId, patch));
    });
    bridge->onRunIntelligenceNow = weakly([](Self& self, const std::string& requestId) {
        self.startTask("memory run now", self.runMemoryIntelligenceNow(requestId));
    });
    bridge->onDeclineProposal = [weak = weak_from_this(), weakBridge = std::weak_ptr(bridge)](const std::string& requestId,
                                                                                             const std::string& id) {
        const auto self = weak.lock();
        const auto listed = self && std::ranges::any_of(self->memoryProposalsCache,
                                                        [&](const auto& proposal) { return proposal.id == id; });
        if (listed)
            return self->startTask("memory decline", self->declineMemoryProposal(requestId, id));
        if (const auto pane = weakBridge.lock())
            pane->sendIntentResult(requestId, "error", unavailableProposal);
    };
    bridge->onOpenMemoryFile = weakly([](Self& self, const std::string& fileName) {
        if (std::ranges::any_of(self.memoryDocumentsCache, [&](const auto& document) { return document.fileName == fileName; }))
            self.openMemoryEditor({ProfileEditorRequest::Mode::memoryFile, fileName});
    });
    bridge->onOpenMemoryProposal = weakly([](Self& self, const std::string& id) {
        if (std::ranges::any_of(self.memoryProposalsCache, [&](const auto& proposal) { return proposal.id == id; }))
            self.openMemoryEditor({ProfileEditorRequest::Mode::memoryProposal, id});
    });
}

void MemoryIntelligenceSettingsPane::detach()
{
    detachBridge(memoryWebView);
}

void MemoryIntelligenceSettingsPane::sendMemoryIntelligenceState(const ReactMemoryIntelligenceSettingsWebView& bridge,
                                                                bool asInit, const MemoryIntelligenceSettingsDTO& settings) const
{
    auto payload = ReactMemoryIntelligenceSettingsWebView::statePayload(settings, memoryProposalsCache,
                                                                        memoryDocumentsCache, availableMemoryModelsCache);
    if (asInit)
        bridge.sendInit(std::move(payload));
    else
        bridge.sendSnapshot(std::move(payload));
}

std::optional<MemoryIntelligenceSettingsDTO> MemoryIntelligenceSettingsPane::memorySettingsForRequest(
    const ReactMemoryIntelligenceSettingsWebView& bridge, const std::string& requestId) const
{
    if (!memorySettingsCache)
        bridge.sendIntentResult(requestId, "error", memoryNotLoaded);
    return memorySettingsCache;
}

boost::asio::awaitable<MemoryIntelligenceSettingsPane::MemoryIntelligenceRead> MemoryIntelligenceSettingsPane::readMemoryIntelligence()
{
    MemoryIntelligenceRead read;
    read.settings = co_await getMemoryIntelligenceSettings(client_);
    read.documents = co_await listMemoryDocuments(client_);
    read.proposals = co_await listMemoryProposals(client_);
    co_return read;
}

boost::asio::awaitable<void> MemoryIntelligenceSettingsPane::loadMemoryIntelligenceAndSendInit()
{
    const auto bridge = memoryWebView;
    if (!bridge)
        co_return;
    std::function<boost::asio::awaitable<MemoryIntelligenceRead>()> read = [this] { return readMemoryIntelligence(); };
    std::optional<MemoryIntelligenceRead> loaded;
    try {
        auto loading = memoryOrder.load(std::move(read));
        loaded = co_await std::move(loading);
    } catch (const std::exception&) {
        // Nothing is loaded.
    }
    if (!loaded) {
        bridge->sendLoadError("Failed to load Personal Context settings.");
        co_return;
    }
    // Kept at once: a change made while the models load below builds on them.
    memorySettingsCache = std::move(loaded->settings);
    memoryDocumentsCache = std::move(loaded->documents);
    memoryProposalsCache = std::move(loaded->proposals);
    if (availableMemoryModelsCache.empty()) {
        auto models = co_await loadMemoryModelOptions(client_);
        ModelCatalogue::sortByDisplayName(models);
        availableMemoryModelsCache = std::move(models);
    }
    sendMemoryIntelligenceState(*bridge, true, *memorySettingsCache);
}

boost::asio::awaitable<void> MemoryIntelligenceSettingsPane::putMemorySetting(std::string requestId, ReactMemorySettingPatch patch)
{
    const auto bridge = memoryWebView;
    if (!bridge || !memorySettingsForRequest(*bridge, requestId))
        co_return;
    const auto* model = std::get_if<std::optional<std::string>>(&patch.value);
    if (model && *model && std::ranges::none_of(availableMemoryModelsCache, [&](const auto& option) { return option.id == **model; })) {
        bridge->sendIntentResult(requestId, "error", "The selected evaluator model is unavailable.");
        co_return;
    }
    const std::string key = patch.settingsKey();
    const auto value = patch.settingsValue();
    // A turn, not only a change: the skills pane writes the whole record back within its turn.
    auto taking = memoryOrder.takeTurn();
    const auto turn = co_await std::move(taking);
    auto write = updateMemoryIntelligenceSetting(client_, key, value);
    const auto updated = co_await runtime::valueOrNone(std::move(write));
    if (!updated) {
        bridge->sendIntentResult(requestId, "error", "Failed to update memory setting.");
        co_return;
    }
    memorySettingsCache = updated;
    bridge->sendIntentResult(requestId, "success");
    sendMemoryIntelligenceState(*bridge, false, *updated);
}

boost::asio::awaitable<void> MemoryIntelligenceSettingsPane::runMemoryIntelligenceNow(std::string requestId)
{
    const auto bridge = memoryWebView;
    const auto settings = bridge ? memorySettingsForRequest(*bridge, requestId) : std::nullopt;
    if (!settings)
        co_return;
    const auto underWay = memoryOrder.beginChange();
    auto runNow = nuvlo::runMemoryIntelligenceNow(client_);
    const auto run = co_await runtime::valueOrNone(std::move(runNow));
    if (!run) {
        bridge->sendIntentResult(requestId, "error", "Failed to run memory intelligence.");
        co_return;
    }
    if (!co_await reloadMemoryListsAndSendSnapshot(bridge, *settings)) {
        bridge->sendIntentResult(requestId, "error",
                                 "Memory intelligence ran, but the refreshed lists are unavailable. Reopen this tab to retry.");
        co_return;
    }
    bridge->sendIntentResult(requestId, run->errors.empty() ? "success" : "error", memoryRunSummary(*run));
}

boost::asio::awaitable<void> MemoryIntelligenceSettingsPane::declineMemoryProposal(std::string requestId, std::string id)
{
    const auto bridge = memoryWebView;
    const auto settings = bridge ? memorySettingsForRequest(*bridge, requestId) : std::nullopt;
    if (!settings)
        co_return;
    const auto underWay = memoryOrder.beginChange();
    auto decline = nuvlo::declineMemoryProposal(client_, id);
    if (!co_await runtime::succeeded(std::move(decline))) {
        bridge->sendIntentResult(requestId, "error", "Failed to decline proposal.");
        co_return;
    }
    if (!co_await reloadMemoryListsAndSendSnapshot(bridge, *settings)) {
        bridge->sendIntentResult(requestId, "error",
                                 "Proposal was declined, but the refreshed list is unavailable. Reopen this tab to retry.");
        co_return;
    }
    bridge->sendIntentResult(requestId, "success");
}

boost::asio::awaitable<bool> MemoryIntelligenceSettingsPane::reloadMemoryListsAndSendSnapshot(
    std::shared_ptr<ReactMemoryIntelligenceSettingsWebView> bridge, MemoryIntelligenceSettingsDTO settings)
{
    std::vector<MemoryDocumentDTO> documents;
    std::vector<MemoryProposalDTO> proposals;
    try {
        documents = co_await listMemoryDocuments(client_);
        proposals = co_await listMemoryProposals(client_);
    } catch (const std::exception&) {
        co_return false;
    }
    memoryDocumentsCache = std::move(documents);
    memoryProposalsCache = std::move(proposals);
    sendMemoryIntelligenceState(*bridge, false, settings);
    co_return true;
}

void MemoryIntelligenceSettingsPane::openMemoryEditor(const ProfileEditorRequest& request)
{
    ProfileEditorLauncher::shared().open(request, weakly([](MemoryIntelligenceSettingsPane& self, bool changed) {
        const auto bridge = self.memoryWebView;
        if (!changed || !bridge || !self.memorySettingsCache)
            return;
        self.startTask("memory lists reload", [](std::shared_ptr<MemoryIntelligenceSettingsPane> owner,
                                                 std::shared_ptr<ReactMemoryIntelligenceSettingsWebView> pane,
                                                 MemoryIntelligenceSettingsDTO settings) -> boost::asio::awaitable<void> {
            [[maybe_unused]] const bool reloaded = co_await owner->reloadMemoryListsAndSendSnapshot(pane, settings);
        }(self.shared_from_this(), bridge, *self.memorySettingsCache));
    }));
}

} // namespace nuvlo
