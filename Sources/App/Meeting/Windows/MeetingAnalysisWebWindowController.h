// The "Meeting Analysis" panel: one meeting page of the session that shows the analysis the bridge
// sent last. The controller keeps its own copy of the result it was shown, to export when the
// page gives no text, and serves the page's copy and export requests itself; every other intent
// goes to the session. Made by the coordinator on first use and dropped once its window closes.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "App/Meeting/Bridge/MeetingAnalysisResultDTO.h"
#include "App/Meeting/Windows/MeetingBridgeIntent.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo {
class WindowCollapseController;
}

namespace nuvlo::platform {
class Window;
}

namespace nuvlo::meeting {

class MeetingAssistantWebView;
class MeetingPageAttachment;
class MeetingSessionCoordinator;

class MeetingAnalysisWebWindowController : public std::enable_shared_from_this<MeetingAnalysisWebWindowController> {
public:
    static constexpr const char* windowTitle = "Meeting Analysis";
    static constexpr const char* analysisEntry = "src/entries/meeting-analysis.html";
    static constexpr platform::Size contentSize{600, 700};
    static constexpr platform::Size minimumSize{520, 420};
    static constexpr platform::Size compactSize{280, 64};
    static constexpr double headerHeight = 44;
    static constexpr double leadingInteractiveWidth = 90;
    static constexpr double trailingInteractiveWidth = 220;
    static constexpr const char* saveFailedMessage = "The analysis could not be saved.";

    explicit MeetingAnalysisWebWindowController(std::shared_ptr<MeetingSessionCoordinator> coordinator);
    ~MeetingAnalysisWebWindowController();

    // Keeps `result` for export (none, while a stored analysis loads, clears it) and opens the
    // window, or only raises it when it is open: the page keeps what the bridge sent it.
    void show(std::optional<MeetingAnalysisResultDTO> result);

    // Called once the window has closed.
    std::function<void()> onClosed;

    const std::optional<MeetingAnalysisResultDTO>& pendingResult() const { return pendingResult_; }
    // None before the first show and after closing.
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const std::shared_ptr<MeetingAssistantWebView>& meetingWebView() const { return meetingWebView_; }
    const WindowCollapseController* collapseController() const { return collapseController_.get(); }

private:
    void raise();
    void makeWindow();
    void attachPage();
    void applyCollapse(bool collapsed);
    void handle(MeetingBridgeIntent intent, const boost::json::object& payload);
    void exportAnalysis(const boost::json::object& payload);
    void windowWillClose();

    // Weakly: the coordinator keeps this window, so an open window must not keep the coordinator.
    std::weak_ptr<MeetingSessionCoordinator> coordinator_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<MeetingAssistantWebView> meetingWebView_;
    std::unique_ptr<MeetingPageAttachment> attachment_;
    std::optional<MeetingAnalysisResultDTO> pendingResult_;
    std::unique_ptr<WindowCollapseController> collapseController_;
    runtime::Subscription windowEvents_;
};

} // namespace nuvlo::meeting
