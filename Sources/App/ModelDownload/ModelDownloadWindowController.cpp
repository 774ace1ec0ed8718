#include "App/ModelDownload/ModelDownloadWindowController.h"

#include "Platform/Window.h"

namespace nuvlo {

void ModelDownloadWindowController::show()
{
    if (!panel_)
        panel_ = std::make_unique<CornerPanel>(panelSize);
    panel_->orderFrontIfHidden();
}

void ModelDownloadWindowController::dismiss()
{
    if (!panel_)
        return;
    if (auto window = panel_->window())
        window->close();
    panel_.reset();
}

} // namespace nuvlo
