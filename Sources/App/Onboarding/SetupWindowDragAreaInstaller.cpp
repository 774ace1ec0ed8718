#include "App/Onboarding/SetupWindowDragAreaInstaller.h"

#include "Platform/View.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo {

void SetupWindowDragAreaInstaller::install(const std::shared_ptr<platform::View>& view)
{
    const auto size = view->frame().size;
    auto dragArea = std::make_shared<WindowDragAreaView>(
        platform::Rect{{0, size.height - height}, {size.width, height}}, leadingInteractiveWidth, 0);
    // Pinned to the top, leading and trailing edges.
    dragArea->setAutoresizing({true, false});
    view->addSubview(std::move(dragArea));
}

} // namespace nuvlo
