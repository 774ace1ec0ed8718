#include "App/Onboarding/SetupAssistantResumeToastWindowController.h"

#include <fmt/format.h>

#include <boost/asio/post.hpp>

#include "App/Onboarding/SetupAssistantResumeToastDiagnosticLog.h"
#include "App/Onboarding/SetupAssistantResumeToastWebView.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/TaskScope.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/FloatingPanelTraits.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/RunIfSet.h"

namespace nuvlo {

namespace {

using Controller = SetupAssistantResumeToastWindowController;

std::string toastRectText(const platform::Rect& rect)
{
    return fmt::format("{{{{{}, {}}}, {{{}, {}}}}}", rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

// Under the anchor's centre, kept 16 points inside the screen's sides; without an anchor at the
// top right corner of the screen area.
platform::Point toastOrigin(const std::optional<platform::Rect>& anchor, platform::Size size)
{
    auto& windows = *platform::environment().windows;
    std::optional<platform::Rect> area;
    if (const auto main = windows.mainScreen())
        area = main->visibleFrame;
    else if (const auto screens = windows.screens(); !screens.empty())
        area = screens.front().visibleFrame;
    const auto bounds = area.value_or(platform::Rect{{0, 0}, {1440, 900}});
    if (!anchor)
        return {bounds.maxX() - size.width - Controller::screenInset, bounds.maxY() - size.height - Controller::screenInset};
    auto x = std::max(anchor->midX() - size.width / 2, bounds.minX() + Controller::screenInset);
    x = std::min(x, bounds.maxX() - size.width - Controller::screenInset);
    return {x, anchor->minY() - size.height - Controller::anchorGap};
}

} // namespace

// What one presentation made: its panel, web view and timers, released only by its own clean-up.
class SetupAssistantResumeToastWindowController::Presentation final
    : public AppearanceRefreshable
    , public std::enable_shared_from_this<Presentation> {
public:
    std::shared_ptr<platform::Window> panel;
    std::shared_ptr<SetupAssistantResumeToastWebView> host;
    std::optional<platform::Rect> anchor;
    runtime::TaskScope timers{"SetupAssistantResumeToastPresentation"};
    std::optional<runtime::TaskId> readyTimeout;
    std::optional<runtime::TaskId> autoDismiss;

    void refreshAppearance() override
    {
        if (host)
            host->sendThemeChanged();
    }

    static void cancel(Presentation& presentation, std::optional<runtime::TaskId>& task)
    {
        if (task)
            presentation.timers.cancel(*std::exchange(task, std::nullopt));
    }

    void cleanup()
    {
        cancel(*this, readyTimeout);
        AppearanceRefreshCoordinator::shared().unregisterHost(*this);
        if (host)
            host->tearDown();
        host.reset();
        if (panel) {
            panel->setShouldCloseHandler({});
            panel->close();
        }
        timers.close();
    }
};

SetupAssistantResumeToastWindowController::SetupAssistantResumeToastWindowController(WebViewOptions webViewOptions)
    : webViewOptions_(webViewOptions ? std::move(webViewOptions) : WebViewOptions(WebViewBackendAccess::defaultOptions))
    , log_(SetupAssistantResumeToastDiagnosticLog::make())
{
}

SetupAssistantResumeToastWindowController::~SetupAssistantResumeToastWindowController()
{
    if (current_)
        current_->cleanup();
    for (const auto& presentation : fading_)
        presentation->cleanup();
}

std::shared_ptr<platform::Window> SetupAssistantResumeToastWindowController::panel() const
{
    return current_ ? current_->panel : nullptr;
}

std::shared_ptr<SetupAssistantResumeToastWebView> SetupAssistantResumeToastWindowController::webViewHost() const
{
    return current_ ? current_->host : nullptr;
}

void SetupAssistantResumeToastWindowController::info(std::string message) const
{
    log_->enqueue("[SetupAssistantResumeToast] " + message, SetupAssistantResumeToastDiagnosticLog::Level::info);
}

void SetupAssistantResumeToastWindowController::present(std::optional<platform::Rect> anchorFrame, Action onResume,
                                                        Action onRemindLater, Action onDontRemind)
{
    using Level = SetupAssistantResumeToastDiagnosticLog::Level;
    if (current_) {
        log_->enqueue("[SetupAssistantResumeToast] present: ignored, a panel is already presented/pending", Level::warning);
        return;
    }
    info("present: starting, anchorFrame=" + (anchorFrame ? toastRectText(*anchorFrame) : std::string("nil")));
    auto presentation = std::make_shared<Presentation>();
    presentation->anchor = anchorFrame;

    platform::WindowStyle style;
    style.isPanel = true;
    style.borderless = true;
    style.nonactivating = true;
    auto panel = platform::environment().windows->makeWindow({{0, 0}, initialContentSize}, style);
    panel->setTitle("Resume Setup");
    panel->setLevel(platform::WindowLevel::floating);
    panel->setTraits(floatingPanelTraits());
    if (!BlueprintRevealVisibilityReporter::installedReporter(*panel))
        BlueprintRevealVisibilityReporter::attach(panel);
    panel->setShouldCloseHandler([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->dismiss();
        return false;
    });
    panel->setAlphaValue(0);

    auto host = SetupAssistantResumeToastWebView::make(log_, webViewOptions_());
    const std::weak_ptr<Controller> weakSelf = weak_from_this();
    const std::weak_ptr<Presentation> weakPresentation = presentation;
    host->onRendererReady = [weakSelf, weakPresentation] {
        const auto self = weakSelf.lock();
        const auto presentation = weakPresentation.lock();
        if (!self || !presentation)
            return;
        self->info("present: rendererReady received, canceling timeout");
        Presentation::cancel(*presentation, presentation->readyTimeout);
    };
    host->onResizeRequested = [weakSelf, weakPresentation](platform::Size size) {
        const auto self = weakSelf.lock();
        const auto presentation = weakPresentation.lock();
        if (!self || !presentation)
            return;
        self->info(fmt::format("present: resize requested {{{}, {}}}", size.width, size.height));
        self->showAtMeasuredSize(presentation, size);
    };
    const auto answer = [weakSelf](const char* name, Action action) {
        return [weakSelf, name, action = std::move(action)] {
            if (const auto self = weakSelf.lock()) {
                self->info(std::string("present: ") + name + " tapped");
                self->dismiss();
            }
            runIfSet(action);
        };
    };
    host->onResume = answer("resume", std::move(onResume));
    host->onRemindLater = answer("remindLater", onRemindLater);
    host->onDontRemind = answer("dontRemind", std::move(onDontRemind));
    host->onNavigationFailed = [log = log_] {
        log->enqueue("[SetupAssistantResumeToast] present: SetupAssistantResumeToastWebView navigation failed to load",
                     Level::error);
    };

    host->webView()->setFrame({{0, 0}, initialContentSize});
    host->webView()->setAutoresizing({true, true});
    panel->addWebView(host->webView());
    WebKitWindowChromeAppearance::apply(panel);
    panel->setAlphaValue(0);
    host->installDragArea();
    presentation->panel = std::move(panel);
    presentation->host = host;
    current_ = presentation;
    host->loadContent();
    AppearanceRefreshCoordinator::shared().registerHost(presentation);

    presentation->readyTimeout = presentation->timers.spawn(
        "resume toast ready time-out",
        [](std::weak_ptr<Presentation> weak, std::shared_ptr<SetupAssistantResumeToastDiagnosticLog> log) -> boost::asio::awaitable<void> {
            if (!co_await runtime::sleepFor(rendererReadyTimeout))
                co_return;
            const auto presentation = weak.lock();
            if (presentation && presentation->host)
                log->enqueue("[SetupAssistantResumeToast] present: renderer did not report ready within 3s timeout",
                             Level::error);
        }(presentation, log_));
    presentation->autoDismiss = presentation->timers.spawn(
        "resume toast auto-dismiss",
        [](std::weak_ptr<Controller> weakSelf, std::weak_ptr<Presentation> weak, Action onRemindLater) -> boost::asio::awaitable<void> {
            if (!co_await runtime::sleepFor(autoDismissAfter))
                co_return;
            const auto self = weakSelf.lock();
            if (!self || !self->current_ || self->current_ != weak.lock())
                co_return;
            self->info(fmt::format("present: auto-dismiss timer fired after {:.1f}s",
                                   std::chrono::duration<double>(autoDismissAfter).count()));
            self->dismiss();
            runIfSet(onRemindLater);
        }(weakSelf, presentation, std::move(onRemindLater)));
}

void SetupAssistantResumeToastWindowController::showAtMeasuredSize(const std::shared_ptr<Presentation>& presentation,
                                                                   platform::Size size)
{
    using Level = SetupAssistantResumeToastDiagnosticLog::Level;
    if (!current_ || current_ != presentation) {
        log_->enqueue("[SetupAssistantResumeToast] showAtMeasuredSize: ignored, no panel (already dismissed?)", Level::warning);
        return;
    }
    const auto& panel = presentation->panel;
    if (panel->alphaValue() != 0) {
        log_->enqueue(fmt::format("[SetupAssistantResumeToast] showAtMeasuredSize: ignored, panel already visible (alphaValue={})",
                                  panel->alphaValue()),
                      Level::warning);
        return;
    }
    const platform::Size panelSize{panelWidth, size.height + heightPadding};
    const platform::Rect frame{toastOrigin(presentation->anchor, panelSize), panelSize};
    panel->setFrame(frame);
    info("showAtMeasuredSize: ordering front at frame=" + toastRectText(frame));
    panel->orderFront();
    panel->animateAlpha(1, fadeInDuration, {});
}

void SetupAssistantResumeToastWindowController::dismiss()
{
    const auto presentation = std::exchange(current_, nullptr);
    if (!presentation) {
        info("dismiss: no-op, nothing presented");
        return;
    }
    Presentation::cancel(*presentation, presentation->autoDismiss);
    info("dismiss: hiding and tearing down");
    fading_.push_back(presentation);
    // The fade's end cleans up this presentation only; a toast presented meanwhile is another.
    // Held weakly, as the panel keeps the fade's completion.
    const std::weak_ptr<Controller> weakSelf = weak_from_this();
    const std::weak_ptr<Presentation> weak = presentation;
    presentation->panel->animateAlpha(0, fadeOutDuration, [weakSelf, weak] {
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [weakSelf, weak] {
            const auto self = weakSelf.lock();
            const auto presentation = weak.lock();
            if (!self || !presentation)
                return;
            std::erase(self->fading_, presentation);
            presentation->panel->orderOut();
            presentation->cleanup();
        });
    });
}

} // namespace nuvlo
