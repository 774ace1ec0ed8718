#include "Settings/HotkeyManagement/HotkeyKeyCodes.h"

#include "Services/Hotkeys/HotkeyKeyName.h"

namespace nuvlo {

namespace {

std::set<std::string> makeFunctionKeys()
{
    std::set<std::string> keys;
    for (int n = 1; n <= 12; ++n)
        keys.insert("F" + std::to_string(n));
    return keys;
}

// The same codes the binding key names stand for.
std::map<std::string, std::uint16_t> makeCodes()
{
    std::map<std::string, std::uint16_t> codes;
    for (char c = 'A'; c <= 'Z'; ++c)
        codes[std::string(1, c)] = *hotKeyCode(std::string(1, c));
    for (char c = '0'; c <= '9'; ++c)
        codes[std::string(1, c)] = *hotKeyCode(std::string(1, c));
    codes["SPACE"] = *hotKeyCode("space");
    for (const auto& key : makeFunctionKeys())
        codes[key] = *hotKeyCode(key);
    return codes;
}

} // namespace

const std::map<std::string, std::uint16_t>& HotkeyKeyCodes::codes()
{
    static const auto codes = makeCodes();
    return codes;
}

const std::set<std::string>& HotkeyKeyCodes::functionKeys()
{
    static const auto keys = makeFunctionKeys();
    return keys;
}

} // namespace nuvlo
