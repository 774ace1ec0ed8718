// The writing-assistant hot key: what a press does is the window's own; a push-to-talk release
// stops its instruction. The status menu's entry does what a press does, holding no key.
#include "Services/Hotkeys/HotkeyClock.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Hotkeys/HotkeyWindows.h"

namespace nuvlo {

boost::asio::awaitable<void> HotkeyService::handleAssistantSessionHotkey()
{
    hotkeyPressTimestamps["assistantSession"] = hotkeyNow();
    auto toggling = toggleAssistantSession();
    co_await std::move(toggling);
}

boost::asio::awaitable<void> HotkeyService::toggleAssistantSession()
{
    const auto windows = HotkeyService::windows();
    auto toggling = windows->toggleAssistantSession(apiClient);
    co_await std::move(toggling);
}

boost::asio::awaitable<void> HotkeyService::handleAssistantSessionKeyRelease(double pressDuration)
{
    const auto pushToTalk = co_await generalPushToTalk(false);
    const auto windows = HotkeyService::windows();
    if (pushToTalk && pushToTalk->applies(pressDuration) && windows->assistantSessionRecords())
        windows->stopAssistantSessionRecording();
}

} // namespace nuvlo
