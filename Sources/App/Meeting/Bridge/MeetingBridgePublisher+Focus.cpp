#include "App/Meeting/Bridge/MeetingBridgePublisher.h"

#include <chrono>

namespace nuvlo::meeting {

std::int64_t MeetingBridgePublisher::publishFocusRequest(const MeetingFocusRequest& request, runtime::WallTime now)
{
    ++focusRequestNonce_;
    MeetingFocusRequestDTO dto{request.target == MeetingFocusTarget::companion ? "companion" : "transcript",
                               request.itemId, request.startSeconds, request.endSeconds, focusRequestNonce_};
    lastFocusRequest_ = RecentFocusRequest{dto, now};
    broadcast("focusRequest", [&](MeetingBridgeEvent& event) { event.focusRequest = dto; });
    return focusRequestNonce_;
}

void MeetingBridgePublisher::replayRecentFocusRequest(const MeetingPresentationToken& to, runtime::WallTime now)
{
    const auto sink = sinks_.find(to);
    if (sink == sinks_.end() || !lastFocusRequest_)
        return;
    const double age = std::chrono::duration<double>(now - lastFocusRequest_->issuedAt).count();
    if (!(age <= focusReplaySeconds))
        return;
    const auto revision = ++revisions_[to];
    auto event = makeEvent("focusRequest", revision);
    event.focusRequest = lastFocusRequest_->request;
    const auto eventSink = sink->second;
    eventSink(event);
}

} // namespace nuvlo::meeting
