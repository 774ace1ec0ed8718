#include "Support/Windows/NativeModelPickerPopoverSupport.h"

#include <algorithm>

#include "Platform/Window.h"
#include "Support/Windows/ThemedPopoverBackgroundView.h"

namespace nuvlo {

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
