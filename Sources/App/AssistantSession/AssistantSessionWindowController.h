// The writing assistant's window controller, as far as others reach it.
#pragma once

#include <memory>

#include "App/AssistantSession/AssistantSessionViewModel.h"

namespace nuvlo {

class APIClient;

class AssistantSessionWindowController {
public:
    // The controller while one exists.
    static std::shared_ptr<AssistantSessionWindowController>& sharedController();
    // Raises the shared controller's window; without one, presents a new window with a new view
    // model (talking to `client`, the shared one when none is given), which becomes the shared
    // controller.
    static void show(APIClient* client = nullptr);

    // With a new session on `client`, the shared one when none is given.
    explicit AssistantSessionWindowController(APIClient* client = nullptr);

    const std::shared_ptr<AssistantSessionViewModel> viewModel;
    int raiseCount() const { return raiseCount_; }

private:
    int raiseCount_ = 0;
};

} // namespace nuvlo
