// The page side of the small corner panels: a clear first-click web view that follows the
// panel's size, the bundled page it loads and the strip along its top that drags the panel.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class View;
class WebView;
}

namespace nuvlo {
class FirstClickWebView;
}

namespace nuvlo::MiniPanelWebPage {

// With `consoleScript` injected at document start into every page.
std::shared_ptr<FirstClickWebView> makeView(const NuvloWebViewConfigurationFactory::Options& options,
                                            std::string consoleScript);
// The pages' `folder` under the trusted asset root; empty without a root.
std::string pageRoot(const NuvloWebViewConfigurationFactory::Options& options, std::string_view folder);
// Loads `pagePath` under `root` when it is there; nothing without a root.
void loadPage(platform::WebView& view, const std::string& root, std::string_view pagePath);
// A drag strip `height` high along the view's top, in place of `previous`.
std::shared_ptr<platform::View> installDragStrip(platform::WebView& view, double height,
                                                 const std::shared_ptr<platform::View>& previous);

} // namespace nuvlo::MiniPanelWebPage
