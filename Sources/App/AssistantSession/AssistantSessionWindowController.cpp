#include "App/AssistantSession/AssistantSessionWindowController.h"

namespace nuvlo {

std::shared_ptr<AssistantSessionWindowController>& AssistantSessionWindowController::sharedController()
{
    static std::shared_ptr<AssistantSessionWindowController> controller;
    return controller;
}

AssistantSessionWindowController::AssistantSessionWindowController(APIClient* client)
    : viewModel(AssistantSessionViewModel::make(client))
{
}

void AssistantSessionWindowController::show(APIClient* client)
{
    auto& shared = sharedController();
    if (!shared)
        shared = std::make_shared<AssistantSessionWindowController>(client);
    ++shared->raiseCount_;
}

} // namespace nuvlo
