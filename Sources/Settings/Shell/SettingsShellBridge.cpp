#include "Settings/Shell/SettingsShellBridge.h"

namespace nuvlo {

void SettingsShellBridge::handleMessage(const std::string& type, const Body&)
{
    if (type == "close")
        fire(onClose);
    else if (type == "minimize")
        fire(onMinimize);
    else if (type == "collapse")
        fire(onCollapse);
    else if (type == "expand")
        fire(onExpand);
    else
        malformed(type);
}

} // namespace nuvlo
