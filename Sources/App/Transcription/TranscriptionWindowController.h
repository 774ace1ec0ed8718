// The floating dictation widget: a borderless, non-activating panel on every Space showing the
// dictation page, driven by its view model through the bridge. One for the process, held by the
// status-bar manager; everything else is made when the widget opens and released when it closes.
// It restores and saves the widget's size, position and compact form, and around each opening
// and closing tells the backend to keep or unload its transcription model. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "App/Transcription/TranscriptionWidgetViewModel.h"
#include "Models/TranscriptionSettings.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Hotkeys/TranscriptionHotkeyControlling.h"
#include "Support/Appearance/AppearanceRefreshable.h"

namespace nuvlo::platform {
class Popover;
class Window;
} // namespace nuvlo::platform

namespace nuvlo::runtime {
template <typename T>
class AsyncStream;
} // namespace nuvlo::runtime

namespace nuvlo {

class APIClient;
class HotkeyService;
class TranscriptionBridgeController;
class TranscriptionWebView;
class WebSocketService;
class WindowCollapseController;

class TranscriptionWindowController final : public TranscriptionHotkeyControlling,
                                            public AppearanceRefreshable,
                                            public std::enable_shared_from_this<TranscriptionWindowController> {
public:
    static constexpr platform::Size minimizedWindowSize{142, 73};
    static constexpr platform::Size defaultWindowSize{400, 300};
    static constexpr platform::Size fallbackExpandedSize{500, 300};
    static constexpr runtime::Duration geometrySaveDelay = std::chrono::milliseconds(500);

    // What the widget works with; each empty one is the process's shared one.
    struct Services {
        std::shared_ptr<WebSocketService> webSocket;
        HotkeyService* hotkeys = nullptr;
    };

    TranscriptionWindowController();
    explicit TranscriptionWindowController(Services services);
    ~TranscriptionWindowController() override;
    TranscriptionWindowController(const TranscriptionWindowController&) = delete;
    TranscriptionWindowController& operator=(const TranscriptionWindowController&) = delete;

    // Opens the widget; nothing when it is open. With `autoStartRecording` the view model starts
    // recording once its initialisation has connected.
    void show(bool autoStartRecording);
    // Closes the widget, handing a running recording over for transcription; nothing when closed.
    void hide();

    // TranscriptionHotkeyControlling.
    std::shared_ptr<TranscriptionWidgetViewModel> viewModel() const override { return viewModel_; }
    bool isWidgetOpen() const override { return panel_ != nullptr; }
    TranscriptionHotkeyGestureState::ControllerState hotkeyRecordingState() const override;
    runtime::Observable<bool>& recordingStatePublisher() override;
    boost::asio::awaitable<void> startRecording() override;
    void stopRecording() override;
    boost::asio::awaitable<void> cancelRecording() override;

    // AppearanceRefreshable: the dictation theme to the page.
    void refreshAppearance() override;

    // What the open widget is made of; none while it is closed.
    const std::shared_ptr<platform::Window>& panel() const { return panel_; }
    const std::shared_ptr<TranscriptionWebView>& reactWebView() const { return reactWebView_; }
    const std::shared_ptr<TranscriptionBridgeController>& bridgeController() const { return bridgeController_; }
    const std::shared_ptr<platform::Popover>& errorPopover() const { return errorPopover_; }
    const std::optional<platform::Size>& savedFullSize() const { return savedFullSize_; }

    // Full or compact as the view model says.
    void applyMinimizedState(bool animated);

private:
    APIClient& client() const;
    WebSocketService& socket() const;
    std::shared_ptr<platform::Window> makePanel(platform::Size size, bool minimized);
    void positionPanel(const TranscriptionSettings& settings);
    void observe();
    void updateCornerRadius();
    void showErrorPopover(const std::string& message);
    void expand();

    // Window delegate.
    void windowDidResize();
    void windowDidMove();
    bool windowShouldClose();
    void windowWillClose();
    void saveWindowSize();
    void saveWindowPosition();

    // Starts `task` from a later turn of the main thread.
    runtime::TaskId spawn(std::string name, boost::asio::awaitable<void> task);
    void cleanUpWindow();

    Services services_;
    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<TranscriptionWidgetViewModel> viewModel_;
    runtime::TaskId initializationTask_ = 0;
    // Ends when the initialisation task ends.
    std::shared_ptr<runtime::AsyncStream<bool>> initializationDone_;
    std::shared_ptr<TranscriptionWebView> reactWebView_;
    std::shared_ptr<TranscriptionBridgeController> bridgeController_;
    std::shared_ptr<platform::Popover> errorPopover_;
    std::optional<platform::Size> savedFullSize_;
    std::shared_ptr<WindowCollapseController> collapseController_;
    // What the hot key sees without a widget.
    runtime::Observable<bool> notRecording_{false};
    std::vector<runtime::Subscription> windowObservers_;
    runtime::Subscription closeRequestObserver_;
    runtime::Subscription minimizedStateObserver_;
    runtime::TaskId pendingSizeSave_ = 0;
    runtime::TaskId pendingPositionSave_ = 0;
    runtime::TaskScope tasks_{"TranscriptionWindowController"};
};

} // namespace nuvlo
