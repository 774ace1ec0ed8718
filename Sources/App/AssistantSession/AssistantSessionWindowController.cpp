#include "App/AssistantSession/AssistantSessionWindowController.h"

namespace nuvlo {

std::shared_ptr<AssistantSessionWindowController>& AssistantSessionWindowController::sharedController()
{
    static std::shared_ptr<AssistantSessionWindowController> controller;
    return controller;
}

} // namespace nuvlo
