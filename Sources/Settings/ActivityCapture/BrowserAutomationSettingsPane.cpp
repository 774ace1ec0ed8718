#include "Settings/ActivityCapture/BrowserAutomationSettingsPane.h"

#include "Models/UpdateBrowserAutomationSettingsRequest.h"
#include "Settings/ActivityCapture/BrowserAutomationSettingsViewModel.h"
#include "Settings/ActivityCapture/ReactBrowserAutomationSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

using BrowserRequest = UpdateBrowserAutomationSettingsRequest;

} // namespace

template <class Value>
auto BrowserAutomationSettingsPane::browserSettingIntent(std::optional<Value> BrowserRequest::*requestField,
                                                         Value BrowserAutomationSettings::*recordField, const char* failureMessage)
{
    return [=](BrowserAutomationSettingsPane& self, const std::string& requestId, Value value) {
        BrowserRequest request;
        request.*requestField = value;
        self.performBrowserAutomationUpdate(
            requestId, std::move(request),
            [recordField, value](const BrowserAutomationSettings& settings) { return settings.*recordField == value; },
            failureMessage);
    };
}

BrowserAutomationSettingsPane::BrowserAutomationSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , browserAutomationViewModel(std::make_shared<BrowserAutomationSettingsViewModel>(client_))
{
}

void BrowserAutomationSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    browserAutomationWebView = SettingsPaneBridge::make<ReactBrowserAutomationSettingsWebView>(webView);
    const auto& bridge = browserAutomationWebView;
    using Self = BrowserAutomationSettingsPane;
    using Settings = BrowserAutomationSettings;
    bridge->onReady = weakly([](Self& self) {
        self.startTask("browser automation load", self.loadBrowserAutomationSettingsAndSendInit());
    });
    bridge->onRequestUpdateSensitiveFillPolicy = weakly(browserSettingIntent(
        &BrowserRequest::sensitiveFillPolicy, &Settings::sensitiveFillPolicy, "Failed to update the sensitive fill policy."));
    bridge->onRequestUpdateForegroundControlPolicy =
        weakly(browserSettingIntent(&BrowserRequest::foregroundControlPolicy, &Settings::foregroundControlPolicy,
                                    "Failed to update the foreground control policy."));
    bridge->onRequestUpdateDefaultSessionMode = weakly(browserSettingIntent(
        &BrowserRequest::defaultSessionMode, &Settings::defaultSessionMode, "Failed to update the default browser session."));
    bridge->onRequestUpdatePreferredUserBrowser = weakly(browserSettingIntent(
        &BrowserRequest::preferredUserBrowser, &Settings::preferredUserBrowser, "Failed to update the preferred browser."));
    bridge->onRequestUpdateShowActionHighlights = weakly(browserSettingIntent(
        &BrowserRequest::showActionHighlights, &Settings::showActionHighlights, "Failed to update action highlights."));
    bridge->onRequestUpdateRecordBrowserActionTrace = weakly(browserSettingIntent(
        &BrowserRequest::recordBrowserActionTrace, &Settings::recordBrowserActionTrace, "Failed to update action trace recording."));
    bridge->onRequestUpdateAllowVisualFallback = weakly(browserSettingIntent(
        &BrowserRequest::allowVisualFallback, &Settings::allowVisualFallback, "Failed to update visual fallback."));
    bridge->onRequestRemoveRememberedDomain = weakly([](Self& self, const std::string& requestId, const std::string& domain) {
        self.performBrowserAutomationAction(
            requestId, [domain](BrowserAutomationSettingsViewModel& model) { return model.removeRememberedDomain(domain); });
    });
    bridge->onRequestClearAutomationBrowserProfile = weakly([](Self& self, const std::string& requestId) {
        self.performBrowserAutomationAction(
            requestId, [](BrowserAutomationSettingsViewModel& model) { return model.clearNuvloAutomationBrowserProfile(); });
    });
}

void BrowserAutomationSettingsPane::detach()
{
    detachBridge(browserAutomationWebView);
}

boost::asio::awaitable<void> BrowserAutomationSettingsPane::loadBrowserAutomationSettingsAndSendInit()
{
    const auto generation = ++browserAutomationLoadGeneration;
    const auto model = browserAutomationViewModel;
    co_await model->loadSettings();
    if (generation != browserAutomationLoadGeneration || !browserAutomationWebView)
        co_return;
    if (!model->errorMessage && model->settings)
        browserAutomationWebView->sendInit(ReactBrowserAutomationSettingsWebView::statePayload(*model));
    else
        browserAutomationWebView->sendLoadError(model->errorMessage.value_or("Failed to load browser automation settings."));
}

void BrowserAutomationSettingsPane::performBrowserAutomationUpdate(const std::string& requestId,
                                                                   UpdateBrowserAutomationSettingsRequest request,
                                                                   BrowserAutomationTest isSuccessful, std::string failureMessage)
{
    auto apply = [request](BrowserAutomationSettingsViewModel& model) { return model.updateSettings(request); };
    startTask("browser automation update",
              runBrowserAutomationIntent(requestId, std::move(apply), std::move(isSuccessful), std::move(failureMessage)));
}

void BrowserAutomationSettingsPane::performBrowserAutomationAction(const std::string& requestId, BrowserAutomationApply apply)
{
    startTask("browser automation action", runBrowserAutomationIntent(requestId, std::move(apply), {}, {}));
}

boost::asio::awaitable<void> BrowserAutomationSettingsPane::runBrowserAutomationIntent(std::string requestId,
                                                                                     BrowserAutomationApply apply,
                                                                                     BrowserAutomationTest isSuccessful,
                                                                                     std::string failureMessage)
{
    const auto model = browserAutomationViewModel;
    model->errorMessage.reset();
    auto step = apply(*model);
    co_await std::move(step);
    const auto error = model->errorMessage;
    const bool taken = !isSuccessful || (model->settings && isSuccessful(*model->settings));
    co_await model->loadSettings();
    const auto bridge = browserAutomationWebView;
    if (!bridge)
        co_return;
    bridge->sendSnapshot(ReactBrowserAutomationSettingsWebView::statePayload(*model));
    if (!error && taken)
        bridge->sendIntentResult(requestId, "success");
    else
        bridge->sendIntentResult(requestId, "error", error.value_or(failureMessage));
}

} // namespace nuvlo
