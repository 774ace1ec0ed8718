#include "App/Onboarding/SetupWindowDragAreaInstaller.h"

#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo {

void SetupWindowDragAreaInstaller::install(const std::shared_ptr<platform::View>& view)
{
    // The page's view has no size yet: the strip finds the top as the view grows.
    WindowDragAreaView::installAlongTop(*view, height, leadingInteractiveWidth, 0);
}

} // namespace nuvlo
