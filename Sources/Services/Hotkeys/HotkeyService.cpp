#include "Services/Hotkeys/HotkeyService.h"

#include <string>

#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"

namespace nuvlo {

namespace {

void postStateChanged()
{
    if (platform::hasEnvironment() && platform::environment().notifications)
        platform::environment().notifications->post(std::string(HotkeyService::stateChangedNotification));
}

} // namespace

HotkeyService& HotkeyService::shared()
{
    static auto* const service = new HotkeyService();
    return *service;
}

void HotkeyService::toggleHotkeys()
{
    isEnabled.set(!isEnabled.get());
    postStateChanged();
}

boost::asio::awaitable<void> HotkeyService::configureInitialHotkeys()
{
    postStateChanged();
    co_return;
}

} // namespace nuvlo
