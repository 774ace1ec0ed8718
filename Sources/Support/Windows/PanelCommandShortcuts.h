// The standard keys of a floating panel while it is the key or main window: Command-M
// miniaturises it and Command-W runs its owner's hide. Other keys, and keys while another window
// is key, pass untouched.
#pragma once

#include <functional>
#include <memory>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

// The monitor goes with the subscription; it does nothing once the panel is gone.
runtime::Subscription installPanelCommandShortcuts(std::weak_ptr<platform::Window> panel, std::function<void()> hide);

} // namespace nuvlo
