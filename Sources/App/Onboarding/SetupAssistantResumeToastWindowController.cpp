#include "App/Onboarding/SetupAssistantResumeToastWindowController.h"

#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"

namespace nuvlo {

namespace {

// The panel's origin: right-aligned under the anchor, or at the top right of the visible frame.
std::optional<platform::Point> origin(const std::optional<platform::Rect>& anchor, platform::Size size)
{
    if (anchor)
        return platform::Point{anchor->maxX() - size.width,
                               anchor->origin.y - SetupAssistantResumeToastWindowController::anchorGap - size.height};
    const auto screen = platform::environment().windows->mainScreen();
    if (!screen)
        return std::nullopt;
    const auto& visible = screen->visibleFrame;
    return platform::Point{visible.maxX() - size.width - SetupAssistantResumeToastWindowController::anchorGap,
                           visible.maxY() - size.height - SetupAssistantResumeToastWindowController::anchorGap};
}

} // namespace

SetupAssistantResumeToastWindowController::~SetupAssistantResumeToastWindowController()
{
    if (panel_)
        panel_->orderOut();
}

void SetupAssistantResumeToastWindowController::present(std::optional<platform::Rect> anchorFrame, Action onResume,
                                                        Action onRemindLater, Action onDontRemind)
{
    if (panel_)
        return;
    actions_ = {std::move(onResume), std::move(onRemindLater), std::move(onDontRemind)};
    panel_ = CustomBorderlessPanel::make(*platform::environment().windows, {{0, 0}, panelSize});
    configureCustomChromeWindow(panel_, "Resume Setup", false);
    panel_->setLevel(platform::WindowLevel::floating);
    if (const auto at = origin(anchorFrame, panelSize))
        panel_->setFrame({*at, panelSize});
    panel_->orderFront();
}

void SetupAssistantResumeToastWindowController::answer(Action Actions::*choice)
{
    if (!panel_)
        return;
    auto action = std::move(actions_.*choice);
    dismiss();
    if (action)
        action();
}

void SetupAssistantResumeToastWindowController::dismiss()
{
    actions_ = {};
    if (auto panel = std::exchange(panel_, nullptr))
        panel->close();
}

} // namespace nuvlo
