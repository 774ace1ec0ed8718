#include "Settings/Appearance/TextSizeShortcut.h"

#include <algorithm>

#include "Support/Appearance/TextScaleStep.h"

namespace nuvlo {

using platform::KeyModifiers;

std::optional<TextSizeShortcut> resolveTextSizeShortcut(const std::optional<std::string>& characters,
                                                        KeyModifiers modifiers)
{
    constexpr auto watched = KeyModifiers::control | KeyModifiers::option | KeyModifiers::command;
    if ((modifiers & watched) != KeyModifiers::command || !characters || characters->empty())
        return std::nullopt;
    if (*characters == "=" || *characters == "+")
        return TextSizeShortcut::larger;
    if (*characters == "-" || *characters == "_")
        return TextSizeShortcut::smaller;
    if (*characters == "0" && (modifiers & KeyModifiers::shift) == KeyModifiers::none)
        return TextSizeShortcut::reset;
    return std::nullopt;
}

std::optional<double> textScaleAfter(TextSizeShortcut shortcut, double scale)
{
    const double current = TextScaleStep::snapped(scale);
    const auto& steps = TextScaleStep::steps;
    double next = 1.0;
    switch (shortcut) {
    case TextSizeShortcut::larger: {
        const auto larger = std::find_if(steps.begin(), steps.end(), [&](double step) { return step > current; });
        next = larger != steps.end() ? *larger : steps.back();
        break;
    }
    case TextSizeShortcut::smaller: {
        const auto smaller = std::find_if(steps.rbegin(), steps.rend(), [&](double step) { return step < current; });
        next = smaller != steps.rend() ? *smaller : steps.front();
        break;
    }
    case TextSizeShortcut::reset: next = 1.0; break;
    }
    if (next == current)
        return std::nullopt;
    return next;
}

} // namespace nuvlo
