#include "App/AssistantSession/AssistantSessionWindowController.h"

namespace nuvlo {

std::shared_ptr<AssistantSessionWindowController>& AssistantSessionWindowController::sharedController()
{
    static std::shared_ptr<AssistantSessionWindowController> controller;
    return controller;
}

void AssistantSessionWindowController::show(APIClient* client)
{
    auto& shared = sharedController();
    if (!shared) {
        shared = std::make_shared<AssistantSessionWindowController>();
        shared->viewModel = AssistantSessionViewModel::make(client);
    }
    ++shared->raiseCount_;
}

} // namespace nuvlo
