#include "Settings/ProactiveSuggestions/ProactiveSuggestionsSettingsPane.h"

#include "Settings/ProactiveSuggestions/AmbientSuggestionSettingsViewModel.h"
#include "Settings/ProactiveSuggestions/ProactiveSuggestionsSettingsPayloadBuilder.h"
#include "Settings/ProactiveSuggestions/ReactProactiveSuggestionsSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

using SuggestionsModel = AmbientSuggestionSettingsViewModel;

bool suggestionsStatusFailed(const std::optional<std::string>& status)
{
    return status && status->find("Error") != std::string::npos;
}

} // namespace

ProactiveSuggestionsSettingsPane::ProactiveSuggestionsSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , proactiveSuggestionsViewModel(std::make_shared<AmbientSuggestionSettingsViewModel>(client_))
{
}

void ProactiveSuggestionsSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    proactiveSuggestionsWebView = SettingsPaneBridge::make<ReactProactiveSuggestionsSettingsWebView>(webView);
    const auto& bridge = proactiveSuggestionsWebView;
    using Self = ProactiveSuggestionsSettingsPane;
    bridge->onReady = weakly([](Self& self) {
        self.startTask("proactive suggestions load", self.loadProactiveSuggestionsSettingsAndSendInit());
    });
    bridge->onRequestUpdateEnabled = weakly([](Self& self, const std::string& requestId, bool value) {
        self.performProactiveSuggestionsUpdate(requestId, [value](SuggestionsModel& m) { return m.updateAmbientSuggestionsEnabled(value); });
    });
    bridge->onRequestUpdateMode = weakly([](Self& self, const std::string& requestId, const std::string& mode) {
        self.performProactiveSuggestionsUpdate(requestId, [mode](SuggestionsModel& m) { return m.updateAmbientSuggestionMode(mode); });
    });
    bridge->onRequestUpdateFrequencySeconds = weakly([](Self& self, const std::string& requestId, double seconds) {
        self.performProactiveSuggestionsUpdate(
            requestId, [seconds](SuggestionsModel& m) { return m.updateAmbientSuggestionFrequencySeconds(seconds); });
    });
    bridge->onRequestUpdateEvaluationModel = weakly([](Self& self, const std::string& requestId, const std::string& modelId) {
        self.performProactiveSuggestionsUpdate(
            requestId, [modelId](SuggestionsModel& m) { return m.updateAmbientSuggestionEvaluationModel(modelId); });
    });
    bridge->onRequestUpdateMinimumConfidence = weakly([](Self& self, const std::string& requestId, double confidence) {
        self.performProactiveSuggestionsUpdate(
            requestId, [confidence](SuggestionsModel& m) { return m.updateAmbientSuggestionMinimumConfidence(confidence); });
    });
    bridge->onRequestUpdateCooldownMinutes = weakly([](Self& self, const std::string& requestId, double minutes) {
        self.performProactiveSuggestionsUpdate(
            requestId, [minutes](SuggestionsModel& m) { return m.updateAmbientSuggestionCooldownMinutes(minutes); });
    });
    bridge->onRequestUpdateEnabledCapability =
        weakly([](Self& self, const std::string& requestId, const std::string& capability, bool enabled) {
            self.performProactiveSuggestionsUpdate(requestId, [capability, enabled](SuggestionsModel& m) {
                return m.updateAmbientSuggestionEnabledCapability(capability, enabled);
            });
        });
    bridge->onRequestUpdateAutoExecuteCapability =
        weakly([](Self& self, const std::string& requestId, const std::string& capability, bool enabled) {
            self.performProactiveSuggestionsUpdate(requestId, [capability, enabled](SuggestionsModel& m) {
                return m.updateAmbientSuggestionAutoExecuteCapability(capability, enabled);
            });
        });
    bridge->onRequestUpdateExcludedAppNames =
        weakly([](Self& self, const std::string& requestId, const std::vector<std::string>& names) {
            self.performProactiveSuggestionsUpdate(
                requestId, [names](SuggestionsModel& m) { return m.updateAmbientSuggestionExcludedAppNames(names); });
        });
}

void ProactiveSuggestionsSettingsPane::detach()
{
    detachBridge(proactiveSuggestionsWebView);
}

boost::asio::awaitable<void> ProactiveSuggestionsSettingsPane::loadProactiveSuggestionsSettingsAndSendInit()
{
    const auto generation = ++proactiveSuggestionsLoadGeneration;
    const auto model = proactiveSuggestionsViewModel;
    auto loading = model->load();
    co_await std::move(loading);
    // A newer load answers the page.
    if (generation != proactiveSuggestionsLoadGeneration || !proactiveSuggestionsWebView)
        co_return;
    if (suggestionsStatusFailed(model->statusMessage))
        proactiveSuggestionsWebView->sendLoadError(*model->statusMessage);
    else
        proactiveSuggestionsWebView->sendInit(ProactiveSuggestionsSettingsPayloadBuilder::statePayload(*model));
}

void ProactiveSuggestionsSettingsPane::performProactiveSuggestionsUpdate(const std::string& requestId, ProactiveSuggestionsApply apply)
{
    startChange("proactive suggestions update", runProactiveSuggestionsUpdate(requestId, std::move(apply)));
}

boost::asio::awaitable<void> ProactiveSuggestionsSettingsPane::runProactiveSuggestionsUpdate(std::string requestId,
                                                                                        ProactiveSuggestionsApply apply)
{
    // The page that asked; another page opened meanwhile never hears of this request.
    const auto bridge = proactiveSuggestionsWebView;
    if (!bridge)
        co_return;
    const auto model = proactiveSuggestionsViewModel;
    model->statusMessage.reset();
    auto updating = apply(*model);
    co_await std::move(updating);
    bridge->sendSnapshot(ProactiveSuggestionsSettingsPayloadBuilder::statePayload(*model));
    if (suggestionsStatusFailed(model->statusMessage))
        bridge->sendIntentResult(requestId, "error", model->statusMessage);
    else
        bridge->sendIntentResult(requestId, "success");
}

} // namespace nuvlo
