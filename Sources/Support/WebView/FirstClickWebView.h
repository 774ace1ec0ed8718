// The web view of every page: a click on an inactive window both activates it and reaches the
// page, the plain-text paste support and the theme bootstrap run at document start, and the host
// may take file drops and hand drags to native views embedded over the page. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Dragging.h"
#include "Platform/WebView.h"

namespace nuvlo {

class FirstClickWebView {
public:
    using FilesDropped = std::function<void(const std::vector<std::string>& paths)>;
    // The native view that should receive the drag instead of the page; none for the page.
    using EmbeddedDragDestination = std::function<std::shared_ptr<platform::View>(const platform::DraggingInfo&)>;

    // Adds the two document-start scripts to `configuration`, then makes the web view.
    static std::shared_ptr<FirstClickWebView> make(const platform::Rect& frame,
                                                   platform::WebViewConfiguration configuration);

    const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
    void setOnFilesDropped(FilesDropped onFilesDropped);
    void setEmbeddedDragDestination(EmbeddedDragDestination destination);

    class DragForwarding;

private:
    FirstClickWebView(std::shared_ptr<platform::WebView> webView, std::shared_ptr<DragForwarding> dragging);

    std::shared_ptr<platform::WebView> webView_;
    std::shared_ptr<DragForwarding> dragging_;
};

} // namespace nuvlo
