#include "App/Transcription/AudioFileUploadWebView.h"

#include "App/Transcription/PageProtocol.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/PageFunctionCalls.h"

namespace nuvlo {

std::shared_ptr<AudioFileUploadWebView> AudioFileUploadWebView::make(const NuvloWebViewConfigurationFactory::Options& options)
{
    auto webView = FirstClickWebView::make({}, NuvloWebViewConfigurationFactory::makeConfiguration(options));
    std::shared_ptr<AudioFileUploadWebView> host(new AudioFileUploadWebView(std::move(webView)));
    const auto& view = host->webView();
    std::weak_ptr<AudioFileUploadWebView> weak = host;
    // The content controller keeps only this forwarding handler, never the host.
    view->configuration().userContentController->addScriptMessageHandler(handlerName, [weak](const platform::ScriptMessage& message) {
        if (auto self = weak.lock())
            self->handleScriptMessage(message);
    });
    view->setNavigationStartHandler([weak] {
        if (auto self = weak.lock())
            self->initDelivery_.navigationStarted();
    });
    view->setDrawsBackground(false);
    view->setUnderPageBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    return host;
}

AudioFileUploadWebView::AudioFileUploadWebView(std::shared_ptr<FirstClickWebView> webView)
    : webView_(std::move(webView))
    , initDelivery_([this](const boost::json::value& event) { deliver(event); })
{
}

AudioFileUploadWebView::~AudioFileUploadWebView() = default;

const std::shared_ptr<platform::WebView>& AudioFileUploadWebView::webView() const { return webView_->webView(); }

void AudioFileUploadWebView::loadContent() { PageProtocol::loadPage(*webView(), pagePath); }

void AudioFileUploadWebView::handleScriptMessage(const platform::ScriptMessage& message)
{
    const auto accepted = PageProtocol::accept(message, handlerName);
    if (!accepted)
        return;
    const auto type = accepted->type;
    const auto& body = accepted->body;
    if (type != "reactReady") {
        if (auto intent = onIntent)
            intent(body);
        return;
    }
    if (!PageProtocol::isCurrentVersion(body) || !initDelivery_.acknowledgeReady())
        return;
    if (auto ready = onReady)
        ready();
}

void AudioFileUploadWebView::deliver(const boost::json::value& event)
{
    callNuvloFunction(webView(), pageFunction, {event});
}

void AudioFileUploadWebView::sendInit(boost::json::object theme)
{
    initDelivery_.send(PageProtocol::initEvent(std::move(theme)));
}

void AudioFileUploadWebView::sendSnapshot(std::int64_t revision, boost::json::object payload)
{
    deliver(PageProtocol::stateEvent("snapshot", revision, std::move(payload)));
}

void AudioFileUploadWebView::sendDelta(std::int64_t revision, boost::json::object payload)
{
    deliver(PageProtocol::stateEvent("delta", revision, std::move(payload)));
}

void AudioFileUploadWebView::tearDown()
{
    initDelivery_.stop();
    webView()->configuration().userContentController->removeScriptMessageHandler(handlerName);
}

} // namespace nuvlo
