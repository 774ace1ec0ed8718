#include "App/StatusBar/StatusBarItem.h"

#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/StatusBar.h"

namespace nuvlo {

std::string StatusBarItem::currentIconResourceName() const { return isActiveState ? activeIconName : idleIconName; }

void StatusBarItem::updateIconForCurrentState()
{
    const auto name = currentIconResourceName();
    if (statusItem)
        statusItem->setImageName(name);
    if (const auto& notifications = platform::environment().notifications)
        notifications->post(iconDidChangeNotification, {{"iconName", name}}, statusItem);
}

} // namespace nuvlo
