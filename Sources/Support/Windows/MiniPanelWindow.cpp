#include "Support/Windows/MiniPanelWindow.h"

#include <optional>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/FloatingPanelTraits.h"

namespace nuvlo::MiniPanelWindow {

std::shared_ptr<platform::Window> make(platform::Size size, const std::string& title)
{
    auto panel = platform::environment().windows->makeWindow(
        {{0, 0}, size}, {.isPanel = true, .borderless = true, .canBecomeMain = false, .nonactivating = true});
    panel->setTitle(title);
    panel->setLevel(platform::WindowLevel::floating);
    panel->setTraits(floatingPanelTraits());
    panel->setBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    if (!BlueprintRevealVisibilityReporter::installedReporter(*panel))
        BlueprintRevealVisibilityReporter::attach(panel);
    return panel;
}

bool placeBottomRight(platform::Window& panel, double margin)
{
    auto& windows = *platform::environment().windows;
    std::optional<platform::Screen> screen;
    const auto mouse = windows.mouseLocation();
    for (const auto& candidate : windows.screens())
        if (!screen && candidate.frame.contains(mouse))
            screen = candidate;
    if (!screen)
        screen = windows.mainScreen();
    if (!screen)
        return false;
    const auto size = panel.frame().size;
    const auto& visible = screen->visibleFrame;
    panel.setFrame({{visible.maxX() - size.width - margin, visible.minY() + margin}, size});
    return true;
}

} // namespace nuvlo::MiniPanelWindow
