// The native view laid over a page's web view where the page reserves room for it: mounted once,
// moved and shown or hidden as the page's rectangle changes. Main thread only.
#pragma once

#include <memory>

#include "Platform/Geometry.h"
#include "Platform/PDFView.h"

namespace nuvlo {

class AgentTaskNativePreviewOverlay {
public:
    explicit AgentTaskNativePreviewOverlay(std::weak_ptr<platform::View> hostView);

    // Mounts `view` at the part of `frame` within the host; a frame outside the host mounts nothing
    // and hides what is mounted.
    void present(std::shared_ptr<platform::PDFView> view, const platform::Rect& frame);
    void update(const platform::Rect& frame);
    // Unmounts the view, without its document.
    void hide();
    void removeMountedView() { hide(); }
    // Shows `document` in the mounted view, on the same page when it has that many.
    void replaceDocument(std::shared_ptr<platform::PDFDocument> document);

    std::shared_ptr<platform::PDFView> mountedView() const { return mountedView_; }

private:
    // The part of `frame` within the host's bounds; none when nothing of it is.
    std::optional<platform::Rect> visiblePart(const platform::View& host, const platform::Rect& frame) const;

    std::weak_ptr<platform::View> hostView_;
    std::shared_ptr<platform::PDFView> mountedView_;
};

} // namespace nuvlo
