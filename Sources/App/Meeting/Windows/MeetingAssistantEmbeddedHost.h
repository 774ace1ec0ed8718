// The meeting interface inside another view (the board's meetings tab): a view laid over the host
// view below `topInset` and right of `leadingInset`, following its size, attached to the session
// coordinator. Its owner calls tearDown() before dropping it. Main thread only.
#pragma once

#include <memory>

namespace nuvlo::platform {
class View;
}

namespace nuvlo::meeting {
class MeetingSessionCoordinator;
}

namespace nuvlo {

class MeetingAssistantEmbeddedHost : public std::enable_shared_from_this<MeetingAssistantEmbeddedHost> {
public:
    // The new host is the board's active one.
    static std::shared_ptr<MeetingAssistantEmbeddedHost> make(const std::shared_ptr<platform::View>& hostView,
                                                              double topInset, double leadingInset,
                                                              std::shared_ptr<meeting::MeetingSessionCoordinator> coordinator);
    ~MeetingAssistantEmbeddedHost();

    // Takes the view off the host view; no longer the active host.
    void tearDown();

    const std::shared_ptr<platform::View>& webView() const { return webView_; }
    const std::shared_ptr<meeting::MeetingSessionCoordinator>& coordinator() const { return coordinator_; }
    double topInset() const { return topInset_; }
    double leadingInset() const { return leadingInset_; }

private:
    MeetingAssistantEmbeddedHost(const std::shared_ptr<platform::View>& hostView, double topInset, double leadingInset,
                                 std::shared_ptr<meeting::MeetingSessionCoordinator> coordinator);

    std::shared_ptr<platform::View> webView_;
    std::shared_ptr<meeting::MeetingSessionCoordinator> coordinator_;
    double topInset_;
    double leadingInset_;
};

} // namespace nuvlo
