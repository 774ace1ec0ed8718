#include "Services/Hotkeys/HotkeyService.h"

namespace nuvlo {

HotkeyService& HotkeyService::shared()
{
    static auto* const service = new HotkeyService();
    return *service;
}

} // namespace nuvlo
