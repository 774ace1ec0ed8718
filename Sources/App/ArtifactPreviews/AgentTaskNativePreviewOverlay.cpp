#include "App/ArtifactPreviews/AgentTaskNativePreviewOverlay.h"

namespace nuvlo {

AgentTaskNativePreviewOverlay::AgentTaskNativePreviewOverlay(std::weak_ptr<platform::View> hostView)
    : hostView_(std::move(hostView))
{
}

std::optional<platform::Rect> AgentTaskNativePreviewOverlay::visiblePart(const platform::View& host,
                                                                        const platform::Rect& frame) const
{
    if (!(frame.size.width > 0 && frame.size.height > 0))
        return std::nullopt;
    const auto visible = frame.intersection(host.bounds());
    if (!(visible.size.width > 0 && visible.size.height > 0))
        return std::nullopt;
    return visible;
}

void AgentTaskNativePreviewOverlay::present(std::shared_ptr<platform::PDFView> view, const platform::Rect& frame)
{
    const auto host = hostView_.lock();
    if (!host)
        return;
    const auto visible = visiblePart(*host, frame);
    if (!visible) {
        if (mountedView_)
            mountedView_->isHidden = true;
        return;
    }
    if (view != mountedView_) {
        removeMountedView();
        view->setAutoresizing({});
        host->addSubview(view);
        mountedView_ = std::move(view);
    }
    mountedView_->setFrame(*visible);
    mountedView_->isHidden = false;
}

void AgentTaskNativePreviewOverlay::update(const platform::Rect& frame)
{
    const auto host = hostView_.lock();
    if (!host || !mountedView_)
        return;
    const auto visible = visiblePart(*host, frame);
    if (visible)
        mountedView_->setFrame(*visible);
    mountedView_->isHidden = !visible;
}

void AgentTaskNativePreviewOverlay::hide()
{
    if (!mountedView_)
        return;
    mountedView_->setDocument(nullptr);
    mountedView_->removeFromSuperview();
    mountedView_.reset();
}

void AgentTaskNativePreviewOverlay::replaceDocument(std::shared_ptr<platform::PDFDocument> document)
{
    if (!mountedView_)
        return;
    const auto page = mountedView_->currentPageIndex();
    mountedView_->setDocument(document);
    if (page && document && *page < document->pageCount())
        mountedView_->goToPage(*page);
}

} // namespace nuvlo
