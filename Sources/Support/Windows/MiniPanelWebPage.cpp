#include "Support/Windows/MiniPanelWebPage.h"

#include <filesystem>

#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo::MiniPanelWebPage {

std::shared_ptr<FirstClickWebView> makeView(const NuvloWebViewConfigurationFactory::Options& options,
                                            std::string consoleScript)
{
    auto configuration = NuvloWebViewConfigurationFactory::makeConfiguration(options);
    configuration.userContentController->addUserScript({std::move(consoleScript), platform::InjectionTime::atDocumentStart, false});
    auto webView = FirstClickWebView::make({}, std::move(configuration));
    const auto& view = webView->webView();
    view->setDrawsBackground(false);
    view->setUnderPageBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    view->setAutoresizing({true, true});
    return webView;
}

std::string pageRoot(const NuvloWebViewConfigurationFactory::Options& options, std::string_view folder)
{
    return options.trustedAssetRootPath ? (std::filesystem::path(*options.trustedAssetRootPath) / folder).string()
                                        : std::string();
}

void loadPage(platform::WebView& view, const std::string& root, std::string_view pagePath)
{
    if (root.empty())
        return;
    const std::filesystem::path folder(root);
    const auto page = folder / pagePath;
    if (platform::environment().fileSystem->fileExists(page))
        view.loadFileURL(FileURL::fromPath(page.string()), FileURL::fromPath(folder.string()));
}

std::shared_ptr<platform::View> installDragStrip(platform::WebView& view, double height,
                                                 const std::shared_ptr<platform::View>& previous)
{
    if (previous)
        previous->removeFromSuperview();
    return WindowDragAreaView::installAlongTop(view, height, 120, 76);
}

} // namespace nuvlo::MiniPanelWebPage
