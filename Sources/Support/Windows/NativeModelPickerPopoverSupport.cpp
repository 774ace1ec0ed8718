#include "Support/Windows/NativeModelPickerPopoverSupport.h"

#include <algorithm>

#include "Platform/PlatformEnvironment.h"
#include "Platform/View.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Windows/ModelPickerMenu.h"
#include "Support/Windows/ThemedPopoverBackgroundView.h"

namespace nuvlo {

double NativeModelPickerPopoverSupport::height(std::size_t options)
{
    return std::clamp(double(options) * 28 + 34, 70.0, 260.0);
}

std::shared_ptr<platform::Popover> NativeModelPickerPopoverSupport::present(std::shared_ptr<ModelPickerMenu> menu,
                                                                            std::function<void(std::string)> onChosen,
                                                                            const platform::Rect& anchor, platform::View& view)
{
    auto popover = platform::environment().popovers->makePopover();
    menu->setOnSelection([shown = std::weak_ptr<platform::Popover>(popover), onChosen = std::move(onChosen)](std::string id) {
        if (auto open = shown.lock())
            open->close();
        if (onChosen)
            onChosen(std::move(id));
    });
    popover->setBehavior(platform::PopoverBehavior::transient);
    popover->setAppearance(AestheticSystem::effectiveColorScheme() == ColorScheme::dark ? platform::Appearance::darkAqua
                                                                                         : platform::Appearance::aqua);
    popover->setContentSize(platform::Size{width, height(menu->rowCount())});
    popover->setContentView(std::move(menu));
    popover->show(anchor, view, platform::RectEdge::minY);
    paintFrameBackground(*popover, AestheticSystem::user().backgroundColor);
    return popover;
}

platform::Rect NativeModelPickerPopoverSupport::anchor(const platform::View& view, const platform::Rect& pageRect)
{
    if (auto window = view.window()) {
        const auto mouse = platform::environment().windows->mouseLocation();
        return {view.convertFromWindow(window->convertPointFromScreen(mouse)), {1, 1}};
    }
    // Page coordinates grow downwards; the view's grow upwards.
    return {{pageRect.minX(), view.bounds().size.height - pageRect.minY() - pageRect.size.height}, pageRect.size};
}

void NativeModelPickerPopoverSupport::paintFrameBackground(const platform::Popover& popover, const platform::Color& color)
{
    const auto content = popover.contentView();
    const auto window = content ? content->window() : nullptr;
    const auto windowContent = window ? window->contentView() : nullptr;
    const auto frameView = windowContent ? windowContent->superview() : nullptr;
    if (!frameView)
        return;
    const auto& subviews = frameView->subviews();
    const auto painted = std::find_if(subviews.begin(), subviews.end(), [](const auto& view) {
        return dynamic_cast<const ThemedPopoverBackgroundView*>(view.get()) != nullptr;
    });
    if (painted != subviews.end()) {
        (*painted)->layer().backgroundColor = color;
        return;
    }
    auto background = std::make_shared<ThemedPopoverBackgroundView>(frameView->bounds());
    background->setWantsLayer(true);
    background->layer().backgroundColor = color;
    background->setAutoresizing({true, true});
    frameView->addSubviewBelow(std::move(background), windowContent.get());
}

} // namespace nuvlo
