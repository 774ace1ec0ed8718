// The "Resume Setup" toast: a small floating panel near the status item around the toast page. It
// is made invisible, sized and placed once the page measures itself, faded in, and dismissed by
// any of the user's three answers, the panel's close request or after 20 s (as "remind later").
// Each presentation owns its panel, web view and timers, so a toast shown while the last one
// still fades out is not torn down by that fade's end. Main thread only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Geometry.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class SetupAssistantResumeToastDiagnosticLog;
class SetupAssistantResumeToastWebView;

class SetupAssistantResumeToastWindowController
    : public std::enable_shared_from_this<SetupAssistantResumeToastWindowController> {
public:
    using Action = std::function<void()>;
    using WebViewOptions = std::function<NuvloWebViewConfigurationFactory::Options()>;

    static constexpr platform::Size initialContentSize{328, 260};
    // The panel is this wide whatever the page asks, and this much taller than the page.
    static constexpr double panelWidth = 328;
    static constexpr double heightPadding = 8;
    // Between the anchor and the panel, and between the panel and the screen's edges.
    static constexpr double anchorGap = 8;
    static constexpr double screenInset = 16;
    static constexpr std::chrono::seconds autoDismissAfter{20};
    static constexpr std::chrono::seconds rendererReadyTimeout{3};
    static constexpr std::chrono::milliseconds fadeInDuration{200};
    static constexpr std::chrono::milliseconds fadeOutDuration{180};

    // `webViewOptions` configures each toast's web view; by default the backend's.
    explicit SetupAssistantResumeToastWindowController(WebViewOptions webViewOptions = {});
    ~SetupAssistantResumeToastWindowController();

    // Shows the toast under `anchorFrame` (screen coordinates), or at the top right of the main
    // screen without one. Ignored while a toast is pending or shown.
    void present(std::optional<platform::Rect> anchorFrame, Action onResume, Action onRemindLater, Action onDontRemind);
    // Fades the toast out and tears it down; nothing when none is presented.
    void dismiss();

    // The toast's panel and web view while it is presented (not while it fades out).
    std::shared_ptr<platform::Window> panel() const;
    std::shared_ptr<SetupAssistantResumeToastWebView> webViewHost() const;

    class Presentation;

private:
    friend class Presentation;
    void showAtMeasuredSize(const std::shared_ptr<Presentation>& presentation, platform::Size size);
    void info(std::string message) const;

    WebViewOptions webViewOptions_;
    std::shared_ptr<SetupAssistantResumeToastDiagnosticLog> log_;
    std::shared_ptr<Presentation> current_;
    // Dismissed and still fading out: cleaned up at the fade's end, or with the controller.
    std::vector<std::shared_ptr<Presentation>> fading_;
};

} // namespace nuvlo
