#include "App/Meeting/Windows/MeetingAssistantEmbeddedHost.h"

#include <algorithm>

#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "Platform/View.h"

namespace nuvlo {

std::shared_ptr<MeetingAssistantEmbeddedHost> MeetingAssistantEmbeddedHost::make(
    const std::shared_ptr<platform::View>& hostView, double topInset, double leadingInset,
    std::shared_ptr<meeting::MeetingSessionCoordinator> coordinator)
{
    std::shared_ptr<MeetingAssistantEmbeddedHost> host(
        new MeetingAssistantEmbeddedHost(hostView, topInset, leadingInset, std::move(coordinator)));
    MeetingPresentationCoordinator::shared().activeEmbeddedHost = host;
    return host;
}

MeetingAssistantEmbeddedHost::MeetingAssistantEmbeddedHost(const std::shared_ptr<platform::View>& hostView,
                                                           double topInset, double leadingInset,
                                                           std::shared_ptr<meeting::MeetingSessionCoordinator> coordinator)
    : webView_(std::make_shared<platform::View>())
    , coordinator_(std::move(coordinator))
    , topInset_(topInset)
    , leadingInset_(leadingInset)
{
    const auto bounds = hostView->bounds();
    const double width = std::max(0.0, bounds.size.width - leadingInset);
    const double height = std::max(0.0, bounds.size.height - topInset);
    // The top inset counts from the top edge; unflipped views grow upwards.
    const double y = hostView->isFlipped() ? topInset : 0;
    webView_->setFrame({{leadingInset, y}, {width, height}});
    webView_->setAutoresizing({true, true});
    hostView->addSubview(webView_);
}

MeetingAssistantEmbeddedHost::~MeetingAssistantEmbeddedHost() = default;

void MeetingAssistantEmbeddedHost::tearDown()
{
    webView_->removeFromSuperview();
    auto& presentation = MeetingPresentationCoordinator::shared();
    if (presentation.activeEmbeddedHost.lock().get() == this)
        presentation.activeEmbeddedHost.reset();
}

} // namespace nuvlo
