// The agent-task capture panel's controller: it opens the floating panel at the top right of the
// screen under the pointer with its page, starts a spoken or typed capture, mirrors the model to
// the page, carries out the page's requests (sizes within the screen, collapsing to the header in
// text mode, the model menu, attachments), hands the finished request to a result surface,
// settles the backend's acknowledgement it may wait for and tells the backend once when the panel
// goes. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "App/AgentTaskCaptureInput/CaptureInputMessage.h"
#include "App/AgentTaskCaptureInput/CaptureSnapshot.h"
#include "App/Transcription/PageStateRevisions.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/Windows/WindowCollapseController.h"

namespace nuvlo::platform {
class OpenPanel;
class Popover;
class Window;
enum class WindowEvent;
} // namespace nuvlo::platform

namespace nuvlo {

class AgentTaskCaptureInputWebView;
class PageChangeThrottle;
class WindowKeyboardShortcuts;

class AgentTaskCaptureInputWindowController final : public AppearanceRefreshable,
                                                    public std::enable_shared_from_this<AgentTaskCaptureInputWindowController> {
public:
    // Model changes and audio levels reach the page at most once per interval each.
    static constexpr runtime::Duration pageUpdateInterval = std::chrono::milliseconds(50);
    // From the model's completion to the hand-off.
    static constexpr runtime::Duration handoffDelay = std::chrono::milliseconds(100);

    AgentTaskCaptureInputWindowController();
    ~AgentTaskCaptureInputWindowController() override;

    // The panel's controller while one exists.
    static std::weak_ptr<AgentTaskCaptureInputWindowController>& activeController();

    // True when the active controller waited for an acknowledgement due at or after `now`; the
    // deadline is cleared in every case. False without an active controller or a deadline.
    static bool consumeBackendAcknowledgment(runtime::TimePoint now);

    // Shows the panel for `agentTaskId` (a new task when none) with a new model, unless one was set
    // before, and makes it the active controller; the capture starts spoken or, when the cached
    // agent-task settings prefer it, typed. A cancelled capture closes the panel.
    void show(std::optional<std::string> agentTaskId);
    // The panel while it is up.
    const std::shared_ptr<platform::Window>& panel() const { return panel_; }

    // A size in unscaled page points, from the page or the model: scaled by the text scale (never
    // below 1), at least the mode's minimum (and, in text mode, the user's own size), at most the
    // screen's visible area less 20-point margins; the top edge stays. Kept for after a collapse.
    void resizeWindow(platform::Size requested);
    // Text mode only: folds the panel to its header, or brings back the size it had.
    void applyWindowCollapse(bool collapsed);
    // The page's header height, from which the collapsed height follows.
    void setCaptureHeaderExtent(double height) { captureHeaderExtent_ = height; }
    // The scaled minimum of voice (160 × 206) or text mode (280 × 235).
    static platform::Size minimumSize(bool textEntryMode);
    bool isShowing() const { return isShowing_; }
    const std::shared_ptr<AgentTaskCaptureInputWebView>& hostWebView() const { return hostWebView_; }

    // One message of the page, on the panel's own model.
    void handle(const CaptureInputMessage& message);
    // The theme and fonts to the page, then a size request for a new text scale.
    void refreshAppearance() override;
    // The finished request to the board's host when it takes new tasks, else to the floating
    // widget: an open widget gets the id and the references, a new one opens processing at the top
    // right of the panel's screen with the typed text too. Then the panel goes.
    void handoffToResultWidget();

    // The model menu for `models` (at least one), replacing an open one.
    void presentNativeModelPicker(const std::vector<ModelPickerOption>& models,
                                  const std::optional<std::string>& selectedModelId, const platform::Rect& anchorRect);
    // One file and folder picker at a time; the choice is attached on the next turn.
    void presentReferenceFilePicker();
    // All of them attached, or none with a warning and a beep.
    void savePastedImages(const std::vector<std::string>& dataURLs);
    static boost::asio::awaitable<void> attachPastedImages(std::weak_ptr<AgentTaskCaptureInputWindowController> weak,
                                                           boost::asio::awaitable<std::vector<std::filesystem::path>> writing);
    const std::shared_ptr<platform::Popover>& modelPickerPopover() const { return modelPickerPopover_; }
    const std::shared_ptr<platform::OpenPanel>& referenceFilePicker() const { return referenceFilePicker_; }
    // Takes the panel down without touching its capture. The first time, unless a refusal came
    // first, the backend's socket hears that the widget closed.
    void hideWithoutCanceling();
    // The socket frame saying the widget closed at `secondsSince1970`; without "agent_task_id"
    // when the id is absent or empty.
    static std::string widgetClosedNotice(const std::optional<std::string>& agentTaskId, double secondsSince1970);
    // Unless the capture has completed: marks it completed, stops it without its audio, shows
    // "Canceled" and tells the model.
    void cancelActiveCapture();
    // Reads and clears the acknowledgement wait; only when one was armed and `now` is not past it:
    // the backend counts as told that the panel closed, and a capture not yet completed is cancelled.
    void dismissAfterBackendRejection(runtime::TimePoint now);
    bool backendToldWidgetClosed() const { return backendToldWidgetClosed_; }
    const std::optional<std::string>& agentTaskId() const { return agentTaskId_; }

    std::shared_ptr<AgentTaskCaptureViewModel> viewModel;
    // When set, the backend's acknowledgement is awaited until then.
    std::optional<runtime::TimePoint> acknowledgementDeadline;

private:
    void makePanel(bool textModality);
    void wireModel();
    void wirePage();
    std::optional<CaptureSnapshot> nextSnapshot();
    void pushSnapshot();
    void sendInit();
    void pushAudioLevel();
    void submitTextPrompt(const CaptureInputMessage& message);
    void openReference(const std::string& path);
    void closeFromShortcut();
    void positionPanel();
    void followPanel(platform::WindowEvent event);
    platform::Rect visibleArea(platform::Size requested) const;

    std::shared_ptr<platform::Window> panel_;
    std::optional<WindowCollapseController> collapse_;
    std::vector<runtime::Subscription> subscriptions_;
    std::optional<platform::Rect> lastCaptureWidgetFrame_;
    std::optional<platform::Size> userExpandedSize_;
    bool isApplyingProgrammaticResize_ = false;
    std::uint64_t programmaticResizeGeneration_ = 0;
    double captureHeaderExtent_ = 36;
    std::optional<platform::Size> collapseTransitionTargetSize_;
    std::optional<platform::Size> expandedSizeBeforeCollapse_;
    std::optional<platform::Size> userExpandedSizeBeforeCollapse_;
    bool hasPendingResizeWhileCollapsed_ = false;
    bool isShowing_ = false;
    std::shared_ptr<AgentTaskCaptureInputWebView> hostWebView_;
    std::shared_ptr<platform::Popover> modelPickerPopover_;
    std::shared_ptr<platform::OpenPanel> referenceFilePicker_;
    std::unique_ptr<WindowKeyboardShortcuts> shortcuts_;
    std::unique_ptr<PageChangeThrottle> snapshotThrottle_;
    std::unique_ptr<PageChangeThrottle> audioLevelThrottle_;
    PageStateRevisions snapshotRevisions_;
    std::int64_t audioRevision_ = 0;
    bool isDraggingOver_ = false;
    runtime::TaskScope tasks_{"AgentTaskCaptureInputWindowController"};
    bool backendToldWidgetClosed_ = false;
    std::optional<std::string> agentTaskId_;
};

} // namespace nuvlo
