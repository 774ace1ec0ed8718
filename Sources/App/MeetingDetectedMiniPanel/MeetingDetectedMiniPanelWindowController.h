// The small floating panel titled "Meeting/Call Detected" at the bottom right of the screen under
// the pointer: one card per detection prompt, each started or dismissed from its page. Made on the
// first prompt and kept; it is never closed, only hidden. The page's size grows by the chrome
// inset on every side and the bottom-right corner stays. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"
#include "Services/MeetingDetection/DetectedMeetingInfo.h"
#include "Support/Appearance/AppearanceRefreshable.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class MeetingDetectedMiniPanelWebView;

class MeetingDetectedMiniPanelWindowController final
    : public AppearanceRefreshable,
      public std::enable_shared_from_this<MeetingDetectedMiniPanelWindowController> {
public:
    static constexpr double chromeInset = 4;
    static constexpr platform::Size contentSize{340, 132};
    // The page's drag strip, 44 points high, and its 120 + 76 points that reach the page.
    static constexpr platform::Size minimumContentSize{196, 44};

    ~MeetingDetectedMiniPanelWindowController() override;

    // The cards, in order of first arrival; one per prompt key.
    std::vector<DetectedMeetingInfo> meetings;
    std::function<void(const DetectedMeetingInfo&)> onStart;
    std::function<void(const DetectedMeetingInfo&)> onDismissMeeting;

    // Adds the card, or fills the held card of its key in; fades the panel in when it was hidden.
    void present(const DetectedMeetingInfo& meeting);
    // The removed card; the panel hides at once when it was the last.
    std::optional<DetectedMeetingInfo> removeCard(const std::string& promptKey);
    // Drops every card; the panel fades out unless `immediate`. `faded` runs on the main thread
    // once a fade has ended.
    void hide(bool immediate, std::function<void()> faded = {});
    void refreshAppearance() override;
    // The page's size: w + 8 by h + 8, each side held to the minimum and to the screen's visible
    // frame (its height less 32), the right and bottom edges kept and the frame moved onto the screen.
    void resize(double width, double height);

    // None until the first prompt.
    const std::shared_ptr<platform::Window>& panel() const { return panel_; }
    const std::shared_ptr<MeetingDetectedMiniPanelWebView>& webViewHost() const { return webViewHost_; }
    bool hasResizedSinceShown() const { return hasResizedSinceShown_; }

private:
    void createPanel();
    void positionBottomRight();
    void sendCards();
    void pageAction(const std::string& promptKey, bool starts);

    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<MeetingDetectedMiniPanelWebView> webViewHost_;
    bool hasResizedSinceShown_ = false;
};

} // namespace nuvlo
