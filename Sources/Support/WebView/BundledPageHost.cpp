#include "Support/WebView/BundledPageHost.h"

#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Logging/DevLogger.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo {

namespace {

std::optional<std::string> themeAndFontsJSON()
{
    const boost::json::object payload{{"theme", AestheticWebPayload::themePayload()},
                                      {"fonts", AestheticWebPayload::fontPayload()}};
    try {
        return json::write(payload);
    } catch (const json::EncodingError&) {
        return std::nullopt;
    }
}

std::optional<std::filesystem::path> mainBundleResourceFolder()
{
    const auto& bundle = platform::environment().mainBundle;
    return bundle ? bundle->resourcePath() : std::nullopt;
}

} // namespace

std::shared_ptr<BundledPageHost> BundledPageHost::make(Page page, const NuvloWebViewConfigurationFactory::Options& options,
                                                       MessageHandler onMessage, NavigationHandler onNavigation)
{
    auto configuration = NuvloWebViewConfigurationFactory::makeConfiguration(options);
    if (page.configure)
        page.configure(configuration);
    auto webView = FirstClickWebView::make({}, std::move(configuration));
    std::shared_ptr<BundledPageHost> host(new BundledPageHost(std::move(page), std::move(webView)));
    host->onMessage_ = std::move(onMessage);
    const auto& view = host->webView();
    std::weak_ptr<BundledPageHost> weak = host;
    view->configuration().userContentController->addScriptMessageHandler(
        host->page_.handlerName, [weak](const platform::ScriptMessage& message) {
            if (auto self = weak.lock())
                self->receive(message);
        });
    view->setNavigationHandler(std::move(onNavigation));
    // The window's transparent chrome shows through where the page paints nothing.
    view->setDrawsBackground(false);
    view->setUnderPageBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    return host;
}

BundledPageHost::BundledPageHost(Page page, std::shared_ptr<FirstClickWebView> webView)
    : resourcesURLProvider(mainBundleResourceFolder)
    , page_(std::move(page))
    , webView_(std::move(webView))
{
}

BundledPageHost::~BundledPageHost() = default;

const std::shared_ptr<platform::WebView>& BundledPageHost::webView() const { return webView_->webView(); }

void BundledPageHost::setOnFilesDropped(std::function<void(const std::vector<std::string>& paths)> onFilesDropped)
{
    webView_->setOnFilesDropped(std::move(onFilesDropped));
}

std::optional<std::filesystem::path> BundledPageHost::pageFile() const
{
    const auto resources = resourcesURLProvider ? resourcesURLProvider() : std::nullopt;
    if (!resources)
        return std::nullopt;
    return *resources / page_.assetFolderName / page_.pagePath;
}

bool BundledPageHost::loadPage()
{
    const auto page = pageFile();
    if (!page || !platform::environment().fileSystem->fileExists(*page))
        return false;
    const auto assets = resourcesURLProvider().value() / page_.assetFolderName;
    webView()->loadFileURL(FileURL::fromPath(page->string()), FileURL::fromPath(assets.string()));
    return true;
}

bool BundledPageHost::loadPageOrLogAbsence(std::string_view logPrefix, std::string_view logContext)
{
    if (loadPage())
        return true;
    if (const auto page = pageFile())
        DevLogger::shared().error(std::string(logPrefix) + "HTML file not found at " + page->string(), logContext);
    return false;
}

void BundledPageHost::receive(const platform::ScriptMessage& message)
{
    tasks_.spawn("bundled page message",
                 [](std::weak_ptr<BundledPageHost> weak, platform::ScriptMessage message) -> boost::asio::awaitable<void> {
                     auto self = weak.lock();
                     if (!self || !self->onMessage_ || !self->isFromPage(message))
                         co_return;
                     // A message that closes the page detaches the host, which drops its handler:
                     // the call runs on a copy that outlives it.
                     const auto handler = self->onMessage_;
                     handler(message.body);
                 }(weak_from_this(), message));
}

bool BundledPageHost::isFromPage(const platform::ScriptMessage& message) const
{
    if (message.name != page_.handlerName)
        return false;
    const auto resources = resourcesURLProvider ? resourcesURLProvider() : std::nullopt;
    return resources
        && TrustedPageFrame::isTrustedMainFrame(message, (*resources / page_.assetFolderName).lexically_normal().string());
}

void BundledPageHost::callJavaScript(std::string_view function, const boost::json::object& argument)
{
    auto call = PageFunctionCall::make(function, std::vector<boost::json::value>{boost::json::value(argument)});
    if (!call.unserializableArgument)
        evaluate(std::move(call.script));
}

void BundledPageHost::sendThemeChanged(std::string_view pageObject)
{
    if (const auto text = themeAndFontsJSON())
        evaluate(std::string(pageObject) + ".onThemeChanged(" + *text + ".theme, " + *text + ".fonts)");
}

void BundledPageHost::sendThemeToConfiguration(std::string_view configGlobal, std::string_view pageObject)
{
    const auto text = themeAndFontsJSON();
    if (!text)
        return;
    const auto config = "window." + std::string(configGlobal);
    evaluate(config + " = { ...(" + config + " || {}), theme: " + *text + ".theme, fonts: " + *text + ".fonts }; window."
             + std::string(pageObject) + "?.onThemeChanged?.(" + *text + ".theme, " + *text + ".fonts);");
}

std::function<void(platform::WebViewConfiguration&)> BundledPageHost::settingGlobal(std::string_view global,
                                                                                   const boost::json::object& value)
{
    return [script = globalAssignment(global, value)](platform::WebViewConfiguration& configuration) {
        configuration.userContentController->addUserScript({script, platform::InjectionTime::atDocumentStart, true});
    };
}

std::string BundledPageHost::globalAssignment(std::string_view global, const boost::json::object& value)
{
    std::string text = "{}";
    try {
        text = json::write(value);
    } catch (const json::EncodingError&) {
    }
    return "window." + std::string(global) + " = " + text + ";";
}

void BundledPageHost::evaluate(std::string script)
{
    // Not awaited by anyone: a failure in the page is neither reported nor retried.
    tasks_.spawn("bundled page call",
                 [](std::shared_ptr<platform::WebView> webView, std::string script) -> boost::asio::awaitable<void> {
                     try {
                         co_await evaluateInPage(std::move(webView), std::move(script));
                     } catch (const std::exception&) {
                     }
                 }(webView(), std::move(script)));
}

void BundledPageHost::detach()
{
    const auto& view = webView();
    view->configuration().userContentController->removeScriptMessageHandler(page_.handlerName);
    view->setNavigationHandler({});
    onMessage_ = {};
    resourcesURLProvider = [] { return std::optional<std::filesystem::path>(); };
}

} // namespace nuvlo
