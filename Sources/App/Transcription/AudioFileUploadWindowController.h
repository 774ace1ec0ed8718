// The "Upload Audio File" window: the page host, its bridge and view model wired together in a
// borderless window with its own chrome, kept themed, everything released when it closes. The
// controller of the window open now is kept alive in the process-wide slot. Main thread only.
#pragma once

#include <memory>

#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class APIClient;
class AudioFileUploadBridgeController;
class AudioFileUploadViewModel;
class AudioFileUploadWebView;
class WindowCollapseController;
class WindowKeyboardShortcuts;

class AudioFileUploadWindowController final : public AppearanceRefreshable,
                                              public std::enable_shared_from_this<AudioFileUploadWindowController> {
public:
    // Opens the window and brings the application to the front; with a window open already, that
    // one comes to the front instead. `client` (the shared one when none is given) uploads.
    static void show(APIClient* client = nullptr);
    // The controller of the open window; none while no window is open.
    static std::shared_ptr<AudioFileUploadWindowController>& retainedInstance();

    AudioFileUploadWindowController() = default;
    ~AudioFileUploadWindowController() override;

    // The window until its close begins; none after.
    const std::shared_ptr<platform::Window>& window() const { return host_.window(); }
    const std::shared_ptr<AudioFileUploadWebView>& webView() const { return webView_; }
    const std::shared_ptr<AudioFileUploadBridgeController>& bridgeController() const { return bridgeController_; }

    // The theme and fonts to the page, as a new init.
    void refreshAppearance() override;
    void windowWillClose();

private:
    void build(std::shared_ptr<platform::Window> window, APIClient* client);

    // Every close path ends in the window's own close, the quit's included.
    PageWindowHost host_;
    std::shared_ptr<AudioFileUploadWebView> webView_;
    std::shared_ptr<AudioFileUploadBridgeController> bridgeController_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    std::shared_ptr<WindowCollapseController> collapseController_;
};

} // namespace nuvlo
