#include "App/StatusBar/StatusBarItem.h"

#include "Platform/StatusBar.h"

namespace nuvlo {

void StatusBarItem::updateIconForCurrentState()
{
    if (statusItem)
        statusItem->setImageName(isActiveState ? activeIconName : idleIconName);
}

} // namespace nuvlo
