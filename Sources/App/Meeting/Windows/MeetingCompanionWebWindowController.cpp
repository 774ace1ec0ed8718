#include "App/Meeting/Windows/MeetingCompanionWebWindowController.h"

#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "Platform/Window.h"
#include "Support/Windows/FloatingPanelTraits.h"

namespace nuvlo::meeting {

std::shared_ptr<MeetingCompanionWebWindowController> MeetingCompanionWebWindowController::make(
    std::shared_ptr<MeetingSessionCoordinator> coordinator)
{
    return std::shared_ptr<MeetingCompanionWebWindowController>(
        new MeetingCompanionWebWindowController(std::move(coordinator)));
}

MeetingCompanionWebWindowController::MeetingCompanionWebWindowController(
    std::shared_ptr<MeetingSessionCoordinator> coordinator)
    : host_(std::move(coordinator), layout)
{
}

void MeetingCompanionWebWindowController::show()
{
    if (host_.window()) {
        host_.raise();
        return;
    }
    // Held until the page is attached.
    const auto coordinator = host_.coordinator();
    if (!coordinator)
        return;
    std::weak_ptr<MeetingCompanionWebWindowController> weak = weak_from_this();
    host_.makePanel(
        [](platform::WindowTraits base) {
            auto traits = floatingPageWindowTraits(base);
            traits.hasShadow = false;
            traits.isOpaque = false;
            return traits;
        },
        [weak] {
            if (auto self = weak.lock())
                self->windowWillClose();
        });
    host_.makePage(MeetingAssistantWebView::companionEntry, [weak](bool collapsed) {
        if (auto self = weak.lock())
            self->host_.setCollapsed(collapsed, layout.dragStripHeight, 0);
    });
    // The companion page's pane extent is the standalone window's concern; here it does nothing.
    host_.attach([weak] {
        if (auto self = weak.lock(); self && self->onReady)
            self->onReady();
    });
    host_.present();
    host_.page()->loadContent();
    host_.raise();
}

void MeetingCompanionWebWindowController::windowWillClose()
{
    // The owner lets go of this controller in `onClosed`.
    const auto keptAlive = shared_from_this();
    // Detaching tears the page down; the last page to leave ends the session.
    host_.close();
    if (onClosed)
        onClosed();
}

} // namespace nuvlo::meeting
