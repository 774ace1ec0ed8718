// The writing assistant's window controller, as far as others reach it.
#pragma once

#include <memory>

#include "App/AssistantSession/AssistantSessionViewModel.h"

namespace nuvlo {

class AssistantSessionWindowController {
public:
    // The controller while one exists.
    static std::shared_ptr<AssistantSessionWindowController>& sharedController();

    std::shared_ptr<AssistantSessionViewModel> viewModel = std::make_shared<AssistantSessionViewModel>();
};

} // namespace nuvlo
