#include "App/ArtifactPreviews/StandalonePreviewWindow.h"

#include "App/AgentTaskResult/AgentTaskResultWindowChrome.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo {

StandalonePreviewWindow StandalonePreviewWindow::make(platform::Size size, platform::Size minimumSize,
                                                      const std::string& title,
                                                      const std::shared_ptr<platform::WebView>& page)
{
    auto window = AgentTaskResultWindowChrome::makeWindow({{0, 0}, size}, minimumSize, false);
    window->setTitle(title);
    page->setFrame(window->contentView()->bounds());
    page->setAutoresizing({true, true});
    window->addWebView(page);
    WebKitWindowChromeAppearance::apply(window);
    window->center();
    auto dragArea = WindowDragAreaView::installAlongTop(*page, 54, 96, 270);
    return {std::move(window), std::move(dragArea)};
}

} // namespace nuvlo
