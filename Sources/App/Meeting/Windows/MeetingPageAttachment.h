// One meeting page attached to the session: its events and levels reach the page while the page
// is alive, its ready message gets a snapshot for this attachment's token, and every other intent
// goes to the session. Every host of the meeting page keeps one; it knows the session weakly, so
// a window that holds it never keeps its own coordinator alive. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "App/Meeting/Bridge/MeetingPresentationToken.h"

namespace nuvlo::meeting {

class MeetingAssistantWebView;
class MeetingSessionCoordinator;

class MeetingPageAttachment {
public:
    // `onReady` runs after each accepted ready message, answered or not.
    MeetingPageAttachment(std::shared_ptr<MeetingSessionCoordinator> coordinator,
                          const std::shared_ptr<MeetingAssistantWebView>& page, std::function<void()> onReady = {});
    // Detaches when still attached.
    ~MeetingPageAttachment();
    MeetingPageAttachment(const MeetingPageAttachment&) = delete;
    MeetingPageAttachment& operator=(const MeetingPageAttachment&) = delete;

    const MeetingPresentationToken& token() const { return token_; }
    // Leaves the session (the last page to leave ends it) and tears the page down.
    void detach();

private:
    std::weak_ptr<MeetingSessionCoordinator> coordinator_;
    std::weak_ptr<MeetingAssistantWebView> page_;
    MeetingPresentationToken token_;
    bool attached_ = true;
};

} // namespace nuvlo::meeting
