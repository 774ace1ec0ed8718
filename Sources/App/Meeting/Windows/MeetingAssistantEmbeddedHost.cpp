#include "App/Meeting/Windows/MeetingAssistantEmbeddedHost.h"

#include <algorithm>

#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingPageAttachment.h"
#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "Platform/View.h"
#include "Platform/WebView.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

void roundEmbeddedCorner(platform::View& view)
{
    view.setWantsLayer(true);
    view.layer().cornerRadius = MeetingAssistantEmbeddedHost::cornerRadius;
    // Only the corner the layer calls maximum-x/maximum-y.
    view.layer().maskedCorners = {false, false, false, true};
    view.layer().masksToBounds = true;
}

void logUnexpectedWindowRequest(const char* request)
{
    DevLogger::shared().error(std::string("[MeetingAssistantEmbeddedHost] Unexpected ") + request
                                  + " from embedded surface",
                              "LiveTranscription");
}

} // namespace

std::shared_ptr<MeetingAssistantEmbeddedHost> MeetingAssistantEmbeddedHost::make(
    const std::shared_ptr<platform::View>& hostView, double topInset, double leadingInset,
    std::shared_ptr<meeting::MeetingSessionCoordinator> coordinator)
{
    std::shared_ptr<MeetingAssistantEmbeddedHost> host(
        new MeetingAssistantEmbeddedHost(std::move(coordinator), topInset, leadingInset));
    MeetingPresentationCoordinator::shared().activeEmbeddedHost = host;
    host->page_ = meeting::MeetingAssistantWebView::make({meeting::MeetingAssistantWebView::meetingEntry, true},
                                                         WebViewBackendAccess::defaultOptions());
    host->attachment_ = std::make_unique<meeting::MeetingPageAttachment>(host->coordinator_, host->page_);
    host->page_->onClose = [] { logUnexpectedWindowRequest("closeWindow"); };
    host->page_->onMinimize = [] { logUnexpectedWindowRequest("minimizeWindow"); };
    host->page_->onToggleCollapse = [](bool) {};
    host->embed(*hostView);
    host->page_->loadContent();
    return host;
}

MeetingAssistantEmbeddedHost::MeetingAssistantEmbeddedHost(std::shared_ptr<meeting::MeetingSessionCoordinator> coordinator,
                                                           double topInset, double leadingInset)
    : coordinator_(std::move(coordinator))
    , container_(std::make_shared<platform::View>())
    , topInset_(topInset)
    , leadingInset_(leadingInset)
{
}

MeetingAssistantEmbeddedHost::~MeetingAssistantEmbeddedHost() = default;

std::shared_ptr<platform::View> MeetingAssistantEmbeddedHost::webView() const { return page_->webView(); }

void MeetingAssistantEmbeddedHost::embed(platform::View& hostView)
{
    // Pinned by frame and autoresizing: the container follows the host view's size.
    const auto bounds = hostView.bounds();
    const double width = std::max(0.0, bounds.size.width - leadingInset_ - edgeInset);
    const double height = std::max(0.0, bounds.size.height - topInset_ - edgeInset);
    // The top inset counts from the top edge; unflipped views grow upwards.
    const double y = hostView.isFlipped() ? topInset_ : edgeInset;
    container_->setFrame({{leadingInset_, y}, {width, height}});
    container_->setAutoresizing({true, true});
    roundEmbeddedCorner(*container_);
    const auto& pageView = page_->webView();
    pageView->setFrame({{0, 0}, {width, height}});
    pageView->setAutoresizing({true, true});
    roundEmbeddedCorner(*pageView);
    container_->addSubview(pageView);
    hostView.addSubview(container_);
}

void MeetingAssistantEmbeddedHost::tearDown()
{
    auto& presentation = MeetingPresentationCoordinator::shared();
    if (presentation.activeEmbeddedHost.lock().get() == this)
        presentation.activeEmbeddedHost.reset();
    if (attachment_)
        std::exchange(attachment_, nullptr)->detach();
    page_->webView()->removeFromSuperview();
    container_->removeFromSuperview();
}

} // namespace nuvlo
