#include "Support/Windows/WebKitWindowChromeAppearance.h"

#include "Platform/Window.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"

namespace nuvlo {

void WebKitWindowChromeAppearance::apply(const std::shared_ptr<platform::Window>& window)
{
    auto traits = window->traits();
    traits.hasShadow = false;
    traits.isOpaque = false;
    window->setTraits(traits);
    window->setBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    // The page draws the theme; the window's native controls stay light whatever it is.
    window->setAppearance(platform::Appearance::aqua);
    BlueprintRevealVisibilityReporter::attach(window);
    auto content = window->contentView();
    content->setWantsLayer(true);
    content->layer().backgroundColor = platform::Color::sRGB(0, 0, 0, 0);
    content->layer().cornerRadius = 16;
    content->layer().masksToBounds = false;
}

void configureCustomChromeWindow(const std::shared_ptr<platform::Window>& window, std::string title,
                                 bool releasedWhenClosed)
{
    window->setTitle(std::move(title));
    auto traits = window->traits();
    traits.releasedWhenClosed = releasedWhenClosed;
    traits.movableByBackground = true;
    window->setTraits(traits);
    BlueprintRevealVisibilityReporter::attach(window);
}

} // namespace nuvlo
