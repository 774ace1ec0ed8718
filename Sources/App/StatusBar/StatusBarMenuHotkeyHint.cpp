#include "App/StatusBar/StatusBarMenuHotkeyHint.h"

#include <memory>
#include <stdexcept>

#include <unicode/regex.h>

#include "Platform/Menu.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

constexpr double hintTabStop = 220;
constexpr double hintFontSizeReduction = 2;

const icu::RegexPattern& trailingHintPattern()
{
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError where{};
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8("[\\s\\t\\u2003\\u2007]+[⌘⌥⌃⇧A-Za-z0-9]+$"),
            0, where, status));
        if (U_FAILURE(status))
            throw std::logic_error("the menu hint pattern does not compile");
        return compiled;
    }();
    return *pattern;
}

std::string withoutTrailingHint(const std::string& title)
{
    const auto text = icu::UnicodeString::fromUTF8(title);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(trailingHintPattern().matcher(text, status));
    if (U_FAILURE(status) || !matcher->find(0, status) || U_FAILURE(status))
        return title;
    const auto start = matcher->start(status);
    std::string base;
    text.tempSubString(0, start).toUTF8String(base);
    return base;
}

std::optional<std::string> knownModifierSymbol(const std::string& name)
{
    const auto lower = lowercased(name);
    if (lower == "command" || lower == "cmd")
        return "⌘";
    if (lower == "option" || lower == "alt")
        return "⌥";
    if (lower == "control" || lower == "ctrl")
        return "⌃";
    if (lower == "shift")
        return "⇧";
    if (lower == "function" || lower == "fn")
        return "fn";
    return std::nullopt;
}

// A name it does not know comes back as it was given.
std::string modifierToSymbol(const std::string& name) { return knownModifierSymbol(name).value_or(name); }

// In a key combination an unknown modifier adds nothing.
std::string modifierSymbols(const std::vector<std::string>& modifiers)
{
    std::string symbols;
    for (const auto& modifier : modifiers)
        symbols += knownModifierSymbol(modifier).value_or("");
    return symbols;
}

std::string keySymbol(const std::string& key)
{
    const std::string trimmed(trimmingWhiteSpace(key));
    return lowercased(trimmed) == "space" ? "␣" : uppercased(trimmed);
}

std::string hintText(const std::string& key, const std::vector<std::string>& modifiers, bool isDoublePress,
                     const std::optional<std::string>& doublePressKey)
{
    if (isDoublePress && doublePressKey) {
        const auto symbol = modifierToSymbol(*doublePressKey);
        return symbol + symbol;
    }
    return modifierSymbols(modifiers) + keySymbol(key);
}

} // namespace

void updateMenuItemWithHotkey(platform::MenuItem& item, const std::string& key, const std::vector<std::string>& modifiers,
                              bool isDoublePress, const std::optional<std::string>& doublePressKey)
{
    const auto base = withoutTrailingHint(item.title) + "\t";
    const auto hint = hintText(key, modifiers, isDoublePress, doublePressKey);
    const double fontSize = platform::environment().menus->menuFontSize();
    item.title = base + hint;
    item.attributedTitle = platform::MenuAttributedTitle{
        {{base, fontSize, std::nullopt},
         {hint, fontSize - hintFontSizeReduction, platform::Color::system(platform::SystemColor::secondaryLabel)}},
        {hintTabStop}};
    item.keyEquivalent.clear();
    item.keyModifiers = platform::KeyModifiers::none;
}

} // namespace nuvlo
