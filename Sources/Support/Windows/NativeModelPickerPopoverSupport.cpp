#include "Support/Windows/NativeModelPickerPopoverSupport.h"

#include <algorithm>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Popover.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Windows/ThemedPopoverBackgroundView.h"

namespace nuvlo {

double NativeModelPickerPopoverSupport::height(std::size_t models) { return std::clamp(double(models) * 28 + 34, 70.0, 260.0); }

std::shared_ptr<platform::Popover> NativeModelPickerPopoverSupport::present(std::shared_ptr<platform::View> content,
                                                                            std::size_t models, const platform::Rect& anchor,
                                                                            platform::View& view)
{
    auto popover = platform::environment().popovers->makePopover();
    popover->setBehavior(platform::PopoverBehavior::transient);
    popover->setAppearance(AestheticSystem::effectiveColorScheme() == ColorScheme::dark ? platform::Appearance::darkAqua
                                                                                         : platform::Appearance::aqua);
    popover->setContentSize(platform::Size{width, height(models)});
    popover->setContentView(std::move(content));
    popover->show(anchor, view, platform::RectEdge::minY);
    paintFrameBackground(*popover, AestheticSystem::user().backgroundColor);
    return popover;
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
