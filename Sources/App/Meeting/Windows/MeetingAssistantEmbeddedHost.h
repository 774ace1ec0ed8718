// The meeting page inside another view (the board's meetings tab): a clipping container laid over
// the host view below `topInset`, right of `leadingInset` and 8 points in from its trailing and
// bottom edges, the page attached to the session inside it. Window requests of the page are
// logged and ignored. The newest host is the board's active one. Its owner calls tearDown()
// before dropping it. Main thread only.
#pragma once

#include <memory>

namespace nuvlo::platform {
class View;
}

namespace nuvlo::meeting {
class MeetingAssistantWebView;
class MeetingPageAttachment;
class MeetingSessionCoordinator;
} // namespace nuvlo::meeting

namespace nuvlo {

class MeetingAssistantEmbeddedHost : public std::enable_shared_from_this<MeetingAssistantEmbeddedHost> {
public:
    static constexpr double edgeInset = 8;
    static constexpr double cornerRadius = 16;

    static std::shared_ptr<MeetingAssistantEmbeddedHost> make(const std::shared_ptr<platform::View>& hostView,
                                                              double topInset, double leadingInset,
                                                              std::shared_ptr<meeting::MeetingSessionCoordinator> coordinator);
    ~MeetingAssistantEmbeddedHost();

    // Leaves the session, takes the page off the host view and stops being the active host.
    // A second call does nothing.
    void tearDown();

    const std::shared_ptr<platform::View>& clippingContainer() const { return container_; }
    const std::shared_ptr<meeting::MeetingAssistantWebView>& page() const { return page_; }
    // The page's own view, where files dropped on the meeting go.
    std::shared_ptr<platform::View> webView() const;
    const std::shared_ptr<meeting::MeetingSessionCoordinator>& coordinator() const { return coordinator_; }
    double topInset() const { return topInset_; }
    double leadingInset() const { return leadingInset_; }

private:
    MeetingAssistantEmbeddedHost(std::shared_ptr<meeting::MeetingSessionCoordinator> coordinator, double topInset,
                                 double leadingInset);

    void embed(platform::View& hostView);

    std::shared_ptr<meeting::MeetingSessionCoordinator> coordinator_;
    std::shared_ptr<meeting::MeetingAssistantWebView> page_;
    std::shared_ptr<platform::View> container_;
    std::unique_ptr<meeting::MeetingPageAttachment> attachment_;
    double topInset_;
    double leadingInset_;
};

} // namespace nuvlo
