#include "Settings/ReasoningMemory/WritingExamplesSettingsPane.h"

#include <functional>
#include <utility>

#include "Platform/Alert.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/ValueOrNone.h"
#include "Services/Personalization/PersonalizationAPI.h"
#include "Settings/ReasoningMemory/ReactWritingExamplesSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

constexpr const char* chooseWritingContext = "Choose a writing context.";

} // namespace

WritingExamplesSettingsPane::WritingExamplesSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
{
}

void WritingExamplesSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    writingExamplesWebView = SettingsPaneBridge::make<ReactWritingExamplesSettingsWebView>(webView);
    const auto& bridge = writingExamplesWebView;
    using Self = WritingExamplesSettingsPane;
    using Id = const std::string&;
    using Filter = ReactWritingExamplesFilter;
    bridge->onReady = weakly([](Self& self) {
        self.startTask("writing examples load", self.loadWritingExamplesAndSendInit());
    });
    bridge->onSetContextFilter = weakly([](Self& self, Filter filter) {
        self.startTask("writing examples filter", self.handleWritingExamplesFilterChange(filter));
    });
    bridge->onRequestDeleteSample = weakly([](Self& self, Id requestId, Id id) {
        self.startTask("writing sample delete", self.presentDeleteSampleConfirmation(requestId, id));
    });
    bridge->onRequestDeleteAllSamples = weakly([](Self& self, Id requestId, Filter filter) {
        self.startTask("writing samples delete all", self.presentDeleteAllSamplesConfirmation(requestId, filter));
    });
    bridge->onRequestUpdateSample = weakly([](Self& self, Id requestId, Id id, Id content, Id contextType, Id recipient) {
        self.startTask("writing sample update", self.updateWritingExample(requestId, id, content, contextType, recipient));
    });
    bridge->onRequestAddSample =
        weakly([](Self& self, Id requestId, Id content, Id contextType, const std::optional<std::string>& recipient) {
            self.startTask("writing sample add", self.addWritingExample(requestId, content, contextType, recipient));
        });
    bridge->onAnalyzeStyle = weakly([](Self& self, Id requestId, Filter filter) {
        self.startTask("writing style analysis", self.analyzeWritingStyle(requestId, filter));
    });
    bridge->onCopySampleToClipboard = [](Id content) {
        auto& pasteboard = *platform::environment().pasteboard;
        pasteboard.clearContents();
        pasteboard.setData(platform::PasteboardType::plainText, content);
    };
}

void WritingExamplesSettingsPane::detach()
{
    detachBridge(writingExamplesWebView);
}

void WritingExamplesSettingsPane::sendWritingExamplesState(const ReactWritingExamplesSettingsWebView& bridge, bool asInit,
                                                             bool isLoadingSamples) const
{
    auto payload = ReactWritingExamplesSettingsWebView::statePayload(writingExamplesCurrentFilter, writingExamplesSamplesCache,
                                                                     writingExamplesStyleCache, isLoadingSamples);
    if (asInit)
        bridge.sendInit(std::move(payload));
    else
        bridge.sendSnapshot(std::move(payload));
}

boost::asio::awaitable<WritingExamplesSettingsPane::WritingExamples>
WritingExamplesSettingsPane::fetchWritingExamplesSamplesAndStyle(ReactWritingExamplesFilter filter)
{
    const auto contextType = writingExamplesFilterAPIValue(filter);
    auto list = co_await listWritingSamples(client_, contextType, 100, 0);
    std::optional<CommunicationStyleProfile> profile;
    if (contextType) {
        auto read = getCommunicationStyle(client_, *contextType);
        profile = (co_await runtime::valueOrNone(std::move(read))).value_or(std::nullopt);
    }
    co_return WritingExamples{std::move(list.samples), std::move(profile)};
}

boost::asio::awaitable<std::optional<WritingExamplesSettingsPane::WritingExamples>>
WritingExamplesSettingsPane::tryFetchWritingExamples(ReactWritingExamplesFilter filter)
{
    auto fetch = fetchWritingExamplesSamplesAndStyle(filter);
    co_return co_await runtime::valueOrNone(std::move(fetch));
}

boost::asio::awaitable<std::optional<WritingExamplesSettingsPane::WritingExamples>>
WritingExamplesSettingsPane::loadWritingExamplesInOrder(ReactWritingExamplesFilter filter)
{
    std::function<boost::asio::awaitable<std::optional<WritingExamples>>()> read = [this, filter] {
        return tryFetchWritingExamples(filter);
    };
    auto loading = writingExamplesOrder.load(std::move(read));
    co_return co_await std::move(loading);
}

void WritingExamplesSettingsPane::storeWritingExamples(WritingExamples examples)
{
    writingExamplesSamplesCache = std::move(examples.first);
    writingExamplesStyleCache = std::move(examples.second);
}

boost::asio::awaitable<void> WritingExamplesSettingsPane::loadWritingExamplesAndSendInit()
{
    const auto bridge = writingExamplesWebView;
    if (!bridge)
        co_return;
    writingExamplesCurrentFilter = ReactWritingExamplesFilter::all;
    const auto generation = ++writingExamplesFilterGeneration;
    auto examples = co_await loadWritingExamplesInOrder(ReactWritingExamplesFilter::all);
    if (generation != writingExamplesFilterGeneration)
        co_return;
    if (!examples) {
        bridge->sendLoadError("Failed to load Writing Examples settings.");
        co_return;
    }
    storeWritingExamples(std::move(*examples));
    sendWritingExamplesState(*bridge, true, false);
}

boost::asio::awaitable<void> WritingExamplesSettingsPane::handleWritingExamplesFilterChange(ReactWritingExamplesFilter filter)
{
    const auto bridge = writingExamplesWebView;
    if (!bridge)
        co_return;
    writingExamplesCurrentFilter = filter;
    const auto generation = ++writingExamplesFilterGeneration;
    bridge->sendSnapshot(ReactWritingExamplesSettingsWebView::statePayload(filter, writingExamplesSamplesCache, std::nullopt, true));
    auto examples = co_await loadWritingExamplesInOrder(filter);
    if (generation != writingExamplesFilterGeneration)
        co_return;
    if (!examples) {
        bridge->sendLoadError("Failed to load writing samples for the selected filter.");
        co_return;
    }
    storeWritingExamples(std::move(*examples));
    sendWritingExamplesState(*bridge, false, false);
}

std::shared_ptr<platform::Alert> WritingExamplesSettingsPane::makeDeleteSampleConfirmationAlert()
{
    auto alert = platform::environment().alerts->makeAlert();
    alert->setMessageText("Delete Writing Sample");
    alert->setInformativeText("Are you sure you want to delete this writing sample? This action cannot be undone.");
    alert->setStyle(platform::AlertStyle::warning);
    alert->addButton("Cancel");
    alert->addButton("Delete", true);
    return alert;
}

std::shared_ptr<platform::Alert> WritingExamplesSettingsPane::makeDeleteAllSamplesConfirmationAlert(ReactWritingExamplesFilter filter)
{
    auto alert = platform::environment().alerts->makeAlert();
    alert->setMessageText("Delete All Writing Samples");
    const auto label = writingExamplesFilterLabel(filter);
    alert->setInformativeText(label.empty()
                                  ? std::string("Are you sure you want to delete all writing samples? This action cannot be undone.")
                                  : "Are you sure you want to delete all " + std::string(label) +
                                        " samples? This action cannot be undone.");
    alert->setStyle(platform::AlertStyle::warning);
    alert->addButton("Cancel");
    alert->addButton("Delete All", true);
    return alert;
}

boost::asio::awaitable<bool> WritingExamplesSettingsPane::confirmWritingExamplesDeletion(
    const ReactWritingExamplesSettingsWebView& bridge, const std::string& requestId, std::shared_ptr<platform::Alert> alert)
{
    const auto answer = co_await alert->runModal();
    if (answer == platform::firstButtonResponse + 1)
        co_return true;
    bridge.sendIntentResult(requestId, "canceled");
    co_return false;
}

boost::asio::awaitable<void> WritingExamplesSettingsPane::presentDeleteSampleConfirmation(std::string requestId, std::string id)
{
    const auto bridge = writingExamplesWebView;
    if (!bridge)
        co_return;
    const auto alert = makeDeleteSampleConfirmationAlert();
    if (!co_await confirmWritingExamplesDeletion(*bridge, requestId, alert))
        co_return;
    const auto underWay = writingExamplesOrder.beginChange();
    auto deletion = deleteWritingSample(client_, id);
    if (!co_await runtime::succeeded(std::move(deletion))) {
        bridge->sendIntentResult(requestId, "error", "Failed to delete sample.");
        co_return;
    }
    std::erase_if(writingExamplesSamplesCache, [&](const WritingSample& sample) { return sample.id == id; });
    sendWritingExamplesState(*bridge, false, false);
    bridge->sendIntentResult(requestId, "success");
}

boost::asio::awaitable<void> WritingExamplesSettingsPane::presentDeleteAllSamplesConfirmation(std::string requestId,
                                                                                               ReactWritingExamplesFilter filter)
{
    const auto bridge = writingExamplesWebView;
    if (!bridge)
        co_return;
    if (filter != writingExamplesCurrentFilter) {
        bridge->sendIntentResult(requestId, "error", "Writing samples changed before deletion could begin.");
        co_return;
    }
    const auto alert = makeDeleteAllSamplesConfirmationAlert(filter);
    if (!co_await confirmWritingExamplesDeletion(*bridge, requestId, alert))
        co_return;
    const auto underWay = writingExamplesOrder.beginChange();
    const auto contextType = writingExamplesFilterAPIValue(filter);
    auto deletion = deleteAllWritingSamples(client_, contextType);
    if (!co_await runtime::valueOrNone(std::move(deletion))) {
        bridge->sendIntentResult(requestId, "error", "Failed to delete all samples.");
        co_return;
    }
    writingExamplesSamplesCache.clear();
    bridge->sendSnapshot(ReactWritingExamplesSettingsWebView::statePayload(filter, {}, writingExamplesStyleCache, false));
    bridge->sendIntentResult(requestId, "success");
}

boost::asio::awaitable<void> WritingExamplesSettingsPane::addWritingExample(std::string requestId, std::string content,
                                                                             std::string contextType,
                                                                             std::optional<std::string> recipient)
{
    const auto bridge = writingExamplesWebView;
    if (!bridge)
        co_return;
    const auto context = writingExamplesFilterFromText(contextType);
    if (!context || *context == ReactWritingExamplesFilter::all) {
        bridge->sendIntentResult(requestId, "error", chooseWritingContext);
        co_return;
    }
    const auto apiContext = *writingExamplesFilterAPIValue(*context);
    const auto underWay = writingExamplesOrder.beginChange();
    auto addition = addWritingSample(client_, content, apiContext, recipient);
    if (!co_await runtime::succeeded(std::move(addition))) {
        bridge->sendIntentResult(requestId, "error", "Failed to add sample.");
        co_return;
    }
    co_await refreshWritingExamplesAfterMutation(bridge, requestId);
}

boost::asio::awaitable<void> WritingExamplesSettingsPane::updateWritingExample(std::string requestId, std::string id,
                                                                                std::string content, std::string contextType,
                                                                                std::string recipient)
{
    const auto bridge = writingExamplesWebView;
    if (!bridge)
        co_return;
    if (contextType.empty() || contextType == "all") {
        bridge->sendIntentResult(requestId, "error", chooseWritingContext);
        co_return;
    }
    const auto trimmed = trimmingWhiteSpace(recipient);
    const auto stored = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
    const auto underWay = writingExamplesOrder.beginChange();
    auto update = updateWritingSample(client_, id, content, contextType, stored);
    if (!co_await runtime::succeeded(std::move(update))) {
        bridge->sendIntentResult(requestId, "error", "Failed to update sample.");
        co_return;
    }
    co_await refreshWritingExamplesAfterMutation(bridge, requestId);
}

boost::asio::awaitable<void> WritingExamplesSettingsPane::refreshWritingExamplesAfterMutation(
    std::shared_ptr<ReactWritingExamplesSettingsWebView> bridge, std::string requestId)
{
    const auto filter = writingExamplesCurrentFilter;
    const auto generation = writingExamplesFilterGeneration;
    auto examples = co_await tryFetchWritingExamples(filter);
    if (!examples) {
        bridge->sendIntentResult(requestId, "success", "Sample saved, but the list could not be refreshed.");
        co_return;
    }
    if (generation == writingExamplesFilterGeneration) {
        storeWritingExamples(std::move(*examples));
        sendWritingExamplesState(*bridge, false, false);
    }
    bridge->sendIntentResult(requestId, "success");
}

boost::asio::awaitable<void> WritingExamplesSettingsPane::analyzeWritingStyle(std::string requestId,
                                                                               ReactWritingExamplesFilter filter)
{
    const auto bridge = writingExamplesWebView;
    if (!bridge)
        co_return;
    if (filter != writingExamplesCurrentFilter) {
        bridge->sendIntentResult(requestId, "error", "Writing samples changed before analysis could begin.");
        co_return;
    }
    if (filter == ReactWritingExamplesFilter::all) {
        bridge->sendIntentResult(requestId, "error", "Cannot analyze style for all contexts.");
        co_return;
    }
    const auto contextType = *writingExamplesFilterAPIValue(filter);
    const auto underWay = writingExamplesOrder.beginChange();
    auto analysis = analyzeStyle(client_, contextType, true);
    auto profile = co_await runtime::valueOrNone(std::move(analysis));
    if (!profile) {
        bridge->sendIntentResult(requestId, "error", "Failed to analyze style.");
        co_return;
    }
    writingExamplesStyleCache = std::move(profile);
    bridge->sendSnapshot(
        ReactWritingExamplesSettingsWebView::statePayload(filter, writingExamplesSamplesCache, writingExamplesStyleCache, false));
    bridge->sendIntentResult(requestId, "success");
}

} // namespace nuvlo
