#include "App/AppDelegate/AppDelegate.h"

#include "Platform/PlatformEnvironment.h"

namespace nuvlo {

std::shared_ptr<AppDelegate> AppDelegate::current()
{
    if (!platform::hasEnvironment() || !platform::environment().application)
        return nullptr;
    return std::dynamic_pointer_cast<AppDelegate>(platform::environment().application->delegate());
}

} // namespace nuvlo
