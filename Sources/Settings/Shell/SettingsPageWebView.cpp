#include "Settings/Shell/SettingsPageWebView.h"

#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Support/TextChecks.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/WebFileInputPanel.h"

namespace nuvlo {

SettingsPageWebView::SettingsPageWebView(std::shared_ptr<FirstClickWebView> host)
    : host_(std::move(host))
{
}

SettingsPageWebView::~SettingsPageWebView() = default;

std::string SettingsPageWebView::settingsConfigScriptSource(const std::string& apiBaseURL)
{
    std::string config = "{}";
    if (isValidUTF8(apiBaseURL)) {
        try {
            config = json::write(boost::json::object{{"apiBaseUrl", apiBaseURL}});
        } catch (const json::EncodingError&) {
        }
    }
    return "window.nuvloSettingsConfig = " + config + ";";
}

std::unique_ptr<SettingsPageWebView> SettingsPageWebView::make(const NuvloWebViewConfigurationFactory::Options& options,
                                                               const std::string& apiBaseURL)
{
    auto configuration = NuvloWebViewConfigurationFactory::makeConfiguration(options);
    configuration.userContentController->addUserScript(
        {settingsConfigScriptSource(apiBaseURL), platform::InjectionTime::atDocumentStart, true, platform::ContentWorld::page});
    auto host = FirstClickWebView::make({}, std::move(configuration));
    auto& webView = *host->webView();
    webView.setDrawsBackground(false);
    webView.setUnderPageBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    webView.setFileInputHandler([view = std::weak_ptr(host->webView())](const platform::OpenPanelParameters& parameters,
                                                                       platform::FileInputCompletion completion) {
        if (auto webView = view.lock())
            WebFileInputPanel::present(parameters, *webView, std::move(completion));
        else
            completion(std::nullopt);
    });
    return std::make_unique<SettingsPageWebView>(std::move(host));
}

const std::shared_ptr<platform::WebView>& SettingsPageWebView::webView() const
{
    return host_->webView();
}

void SettingsPageWebView::loadContent()
{
    auto& environment = platform::environment();
    const auto resources = environment.mainBundle->resourcePath();
    if (!resources)
        return;
    const auto root = *resources / assetFolder;
    const auto page = root / pagePath;
    const auto status = environment.fileSystem->status(page);
    if (!status || !status->isRegularFile)
        return;
    webView()->loadFileURL(FileURL::fromPath(page.string()), FileURL::fromPath(root.string()));
}

} // namespace nuvlo
