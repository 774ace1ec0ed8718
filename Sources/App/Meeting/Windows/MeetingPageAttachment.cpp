#include "App/Meeting/Windows/MeetingPageAttachment.h"

#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"

namespace nuvlo::meeting {

MeetingPageAttachment::MeetingPageAttachment(std::shared_ptr<MeetingSessionCoordinator> coordinator,
                                             const std::shared_ptr<MeetingAssistantWebView>& page,
                                             std::function<void()> onReady)
    : coordinator_(coordinator)
    , page_(page)
{
    std::weak_ptr<MeetingAssistantWebView> weakPage = page;
    token_ = coordinator->attachWebPresentation(
        [weakPage](const MeetingBridgeEvent& event) {
            if (auto view = weakPage.lock())
                view->send(event);
        },
        [weakPage](const MeetingMeterPayload& levels) {
            if (auto view = weakPage.lock())
                view->publishMeter(levels);
        });
    std::weak_ptr<MeetingSessionCoordinator> weakCoordinator = coordinator_;
    page->onIntent = [weakCoordinator, token = token_, onReady = std::move(onReady)](MeetingBridgeIntent intent,
                                                                                   const boost::json::object& body) {
        auto coordinator = weakCoordinator.lock();
        if (!coordinator)
            return;
        if (intent != MeetingBridgeIntent::reactReady) {
            coordinator->handleWebIntent(intent, body);
            return;
        }
        if (coordinator->presentations().count(token) && coordinator->bridgePublisher())
            coordinator->bridgePublisher()->sendSnapshot(token);
        if (onReady)
            onReady();
    };
}

MeetingPageAttachment::~MeetingPageAttachment() { detach(); }

void MeetingPageAttachment::detach()
{
    if (!std::exchange(attached_, false))
        return;
    // A coordinator gone has no session left to leave.
    if (auto coordinator = coordinator_.lock())
        coordinator->detachPresentation(token_);
    if (auto page = page_.lock())
        page->tearDown();
}

} // namespace nuvlo::meeting
