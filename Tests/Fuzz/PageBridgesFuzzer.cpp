#include "Fuzz/PageBridgesFuzzer.h"

#include <cstdlib>

#include "App/Transcription/AudioFileUploadWebView.h"
#include "App/Transcription/PageProtocol.h"
#include "App/Transcription/TranscriptionWebView.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/JSON/JSONParser.h"
#include "Settings/ActivityCapture/ReactHomeSettingsWebView.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::fuzz {

namespace {

std::string pageURL(const std::filesystem::path& path) { return FileURL::fromPath(path.string()); }

// What a bridge sent the page is answered, so nothing waits across inputs.
void answerAll(const std::shared_ptr<platform::WebView>& view)
{
    auto& headless = static_cast<platform::headless::HeadlessWebView&>(*view);
    for (const auto& evaluation : headless.pendingEvaluations())
        headless.completeEvaluation(evaluation.identifier, nullptr);
}

} // namespace

PageBridgesFuzzer::PageBridgesFuzzer()
    : settingsView(std::static_pointer_cast<platform::headless::HeadlessWebView>(
          env.platform().webViews->makeWebView(platform::WebViewConfiguration{})))
    , settingsPane(SettingsPaneBridge::make<ReactHomeSettingsWebView>(settingsView))
    , dictationPage(TranscriptionWebView::make())
    , uploadPage(AudioFileUploadWebView::make())
    , settingsPage(pageURL(*env.platform().mainBundle->resourcePath() / "SettingsWebAssets/index.html"))
    , dictationPageURL(pageURL(*PageProtocol::assetsFolder() / TranscriptionWebView::pagePath))
    , uploadPageURL(pageURL(*PageProtocol::assetsFolder() / AudioFileUploadWebView::pagePath))
{
    settingsPane->onReady = [] {};
    settingsPane->onMalformedIntent = [](const std::string&) {};
    dictationPage->onIntent = [](const boost::json::object&) {};
    dictationPage->onReady = [] {};
    dictationPage->onResize = [](double, double) {};
    uploadPage->onIntent = [](const boost::json::object&) {};
    uploadPage->onReady = [] {};
}

PageBridgesFuzzer::~PageBridgesFuzzer()
{
    settingsPane->unregisterHandler();
    dictationPage->tearDown();
    uploadPage->tearDown();
}

void PageBridgesFuzzer::run(Input input)
{
    if (input.empty())
        return;
    const std::string_view text = fuzz::text(input.subspan(1));
    auto parsed = json::tryParse(text);
    boost::json::value body = parsed ? std::move(*parsed) : boost::json::value(text);
    switch (input[0] % 3) {
    case 0:
        settingsView->postScriptMessage(settingsPane->handlerName(), std::move(body), settingsPage, true);
        break;
    case 1:
        dictationPage->handleScriptMessage({TranscriptionWebView::handlerName, std::move(body), dictationPageURL, true});
        break;
    default:
        uploadPage->handleScriptMessage({AudioFileUploadWebView::handlerName, std::move(body), uploadPageURL, true});
        break;
    }
    env.runUntilIdle();
    answerAll(settingsView);
    answerAll(dictationPage->webView());
    answerAll(uploadPage->webView());
    env.finishInput();
}

} // namespace nuvlo::fuzz
