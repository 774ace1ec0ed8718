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
#include "App/Meeting/Windows/MeetingWindowPage.h"

namespace nuvlo::meeting {

class MeetingAnalysisWebWindowController : public std::enable_shared_from_this<MeetingAnalysisWebWindowController> {
public:
    static constexpr const char* analysisEntry = "src/entries/meeting-analysis.html";
    static constexpr MeetingWindowPage::Layout layout{.title = "Meeting Analysis",
                                                      .contentSize = {600, 700},
                                                      .compactSize = {280, 64},
                                                      .dragStripHeight = 44,
                                                      .dragStripLeadingWidth = 90,
                                                      .dragStripTrailingWidth = 220,
                                                      .minimumSize = platform::Size{520, 420}};
    static constexpr const char* saveFailedMessage = "The analysis could not be saved.";

    explicit MeetingAnalysisWebWindowController(std::shared_ptr<MeetingSessionCoordinator> coordinator);

    // Keeps `result` for export (none, while a stored analysis loads, clears it) and opens the
    // window, or only raises it when it is open: the page keeps what the bridge sent it.
    void show(std::optional<MeetingAnalysisResultDTO> result);

    // Called once the window has closed.
    std::function<void()> onClosed;

    const std::optional<MeetingAnalysisResultDTO>& pendingResult() const { return pendingResult_; }
    // None before the first show and after closing.
    const std::shared_ptr<platform::Window>& window() const { return host_.window(); }
    const std::shared_ptr<MeetingAssistantWebView>& meetingWebView() const { return host_.page(); }
    const WindowCollapseController* collapseController() const { return host_.collapseController(); }

private:
    void makeWindow();
    void attachPage();
    void handle(MeetingBridgeIntent intent, const boost::json::object& payload);
    void exportAnalysis(const boost::json::object& payload);
    void windowWillClose();

    MeetingWindowPage host_;
    std::optional<MeetingAnalysisResultDTO> pendingResult_;
};

} // namespace nuvlo::meeting
