#include "Support/WebView/FirstClickWebView.h"

#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/PlainTextPasteScript.h"

namespace nuvlo {

using platform::DragDestination;
using platform::DraggingInfo;
using platform::DragOperation;

// Decides per drag event whether an embedded native view or the page receives it. Held by the
// web view, which it knows only weakly.
class FirstClickWebView::DragForwarding final : public DragDestination {
public:
    FilesDropped onFilesDropped;
    EmbeddedDragDestination embeddedDragDestination;
    std::weak_ptr<platform::WebView> webView;

    DragOperation draggingEntered(const DraggingInfo& info) override
    {
        if (auto view = retarget(info))
            return destination(*view).draggingEntered(info);
        return page().draggingEntered(info);
    }

    DragOperation draggingUpdated(const DraggingInfo& info) override
    {
        const auto previous = forwardedDragView_.lock();
        if (auto view = retarget(info))
            return view == previous ? destination(*view).draggingUpdated(info) : destination(*view).draggingEntered(info);
        // Back over the page after a native view had the drag: a new entry for the page.
        return previous ? page().draggingEntered(info) : page().draggingUpdated(info);
    }

    void draggingExited(const DraggingInfo& info) override
    {
        if (auto view = forget())
            destination(*view).draggingExited(info);
        else
            page().draggingExited(info);
    }

    bool prepareForDragOperation(const DraggingInfo& info) override
    {
        if (auto view = forwardedDragView_.lock())
            return destination(*view).prepareForDragOperation(info);
        return page().prepareForDragOperation(info);
    }

    bool performDragOperation(const DraggingInfo& info) override
    {
        if (auto view = forwardedDragView_.lock())
            return destination(*view).performDragOperation(info);
        std::vector<std::string> paths;
        for (const auto& url : info.fileURLs)
            if (auto path = FileURL::path(url))
                paths.push_back(std::move(*path));
        if (!paths.empty() && onFilesDropped)
            onFilesDropped(paths);
        return page().performDragOperation(info);
    }

    void concludeDragOperation(const DraggingInfo& info) override
    {
        if (auto view = forget())
            destination(*view).concludeDragOperation(info);
        else
            page().concludeDragOperation(info);
    }

    void draggingEnded(const DraggingInfo& info) override
    {
        forget();
        page().draggingEnded(info);
    }

private:
    std::shared_ptr<platform::View> retarget(const DraggingInfo& info)
    {
        auto view = embeddedDragDestination ? embeddedDragDestination(info) : nullptr;
        if (view && view == std::static_pointer_cast<platform::View>(webView.lock()))
            view = nullptr;
        const auto previous = forwardedDragView_.lock();
        if (previous && previous != view)
            destination(*previous).draggingExited(info);
        forwardedDragView_ = view;
        return view;
    }

    std::shared_ptr<platform::View> forget() { return std::exchange(forwardedDragView_, {}).lock(); }

    // An embedded web view takes the drag as the system would hand it to it; a view that takes no
    // drags answers none to each.
    static DragDestination& destination(platform::View& view)
    {
        if (auto* embeddedPage = dynamic_cast<platform::WebView*>(&view))
            return embeddedPage->dragHandling();
        static DragDestination none;
        auto* receiver = dynamic_cast<DragDestination*>(&view);
        return receiver ? *receiver : none;
    }

    DragDestination& page()
    {
        static DragDestination none;
        auto view = webView.lock();
        return view ? view->pageDragHandling() : none;
    }

    std::weak_ptr<platform::View> forwardedDragView_;
};

std::shared_ptr<FirstClickWebView> FirstClickWebView::make(const platform::Rect& frame,
                                                           platform::WebViewConfiguration configuration)
{
    auto& content = *configuration.userContentController;
    content.addUserScript({.source = std::string(PlainTextPasteScript::source())});
    if (auto theme = AestheticWebPayload::documentStartThemeBootstrapScript(); !theme.empty())
        content.addUserScript({.source = std::move(theme)});

    auto webView = platform::environment().webViews->makeWebView(std::move(configuration));
    webView->setFrame(frame);
    webView->setAcceptsFirstMouse(true);
    webView->setMouseDownPrelude([weak = std::weak_ptr(webView)](const platform::MouseEvent&) {
        if (auto view = weak.lock())
            if (auto window = view->window())
                window->makeKeyAndOrderFront();
    });
    auto dragging = std::make_shared<DragForwarding>();
    dragging->webView = webView;
    webView->setDragInterceptor(dragging);
    return std::shared_ptr<FirstClickWebView>(new FirstClickWebView(std::move(webView), std::move(dragging)));
}

FirstClickWebView::FirstClickWebView(std::shared_ptr<platform::WebView> webView, std::shared_ptr<DragForwarding> dragging)
    : webView_(std::move(webView))
    , dragging_(std::move(dragging))
{
}

void FirstClickWebView::setOnFilesDropped(FilesDropped onFilesDropped)
{
    dragging_->onFilesDropped = std::move(onFilesDropped);
}

void FirstClickWebView::setEmbeddedDragDestination(EmbeddedDragDestination destination)
{
    dragging_->embeddedDragDestination = std::move(destination);
}

} // namespace nuvlo
