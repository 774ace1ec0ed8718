#include "Services/Hotkeys/HotkeyKeyName.h"

#include <array>
#include <utility>

#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

using NamedKey = std::pair<std::string_view, std::uint16_t>;

constexpr std::array<NamedKey, 33> namedKeys{{
    {"f1", 122}, {"f2", 120}, {"f3", 99}, {"f4", 118}, {"f5", 96}, {"f6", 97}, {"f7", 98}, {"f8", 100},
    {"f9", 101}, {"f10", 109}, {"f11", 103}, {"f12", 111}, {"space", 49}, {"return", 36}, {"enter", 36},
    {"tab", 48}, {"escape", escapeKeyCode}, {"esc", escapeKeyCode}, {"delete", 51}, {"backspace", 51},
    {"up", 126}, {"down", 125}, {"left", 123}, {"right", 124},
    // What shortcut capture writes for these keys.
    {"\u21A9", 36}, {"\u21E5", 48}, {"\u232B", 51}, {"\u238B", escapeKeyCode}, {"\u2190", 123},
    {"\u2192", 124}, {"\u2193", 125}, {"\u2191", 126}, {" ", 49},
}};

// A to Z.
constexpr std::array<std::uint16_t, 26> letterCodes{0,  11, 8,  2,  14, 3,  5,  4,  34, 38, 40, 37, 46,
                                                    45, 31, 35, 12, 15, 1,  17, 32, 9,  13, 7,  16, 6};
// 0 to 9.
constexpr std::array<std::uint16_t, 10> digitCodes{29, 18, 19, 20, 21, 23, 22, 26, 28, 25};

constexpr std::array<std::pair<char, std::uint16_t>, 11> punctuationCodes{{
    {'`', 50}, {'-', 27}, {'=', 24}, {'[', 33}, {']', 30}, {'\\', 42}, {';', 41}, {'\'', 39}, {',', 43},
    {'.', 47}, {'/', 44},
}};

std::optional<std::uint16_t> singleCharacterCode(char c)
{
    if (c >= 'a' && c <= 'z')
        return letterCodes[std::size_t(c - 'a')];
    if (c >= '0' && c <= '9')
        return digitCodes[std::size_t(c - '0')];
    for (const auto& [character, code] : punctuationCodes) {
        if (character == c)
            return code;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint16_t> hotKeyCode(std::string_view name)
{
    const auto lower = lowercased(name);
    for (const auto& [keyName, code] : namedKeys) {
        if (keyName == lower)
            return code;
    }
    // Every other key with a code is one ASCII character long.
    if (lower.size() == 1)
        return singleCharacterCode(lower.front());
    return std::nullopt;
}

} // namespace nuvlo
