// The zoom keys of the whole application: Command with "=" or "+" makes text larger, with "-" or
// "_" smaller, with "0" (no Shift) resets it, and the scale steps they take.
#pragma once

#include <optional>
#include <string>

#include "Platform/KeyModifiers.h"

namespace nuvlo {

enum class TextSizeShortcut { larger, smaller, reset };

// Of Control, Option and Command exactly Command must be held; Shift only matters for "0".
std::optional<TextSizeShortcut> resolveTextSizeShortcut(const std::optional<std::string>& charactersIgnoringModifiers,
                                                        platform::KeyModifiers modifierFlags);

// The scale after `shortcut` from `scale` (snapped first), or none when that is no change.
std::optional<double> textScaleAfter(TextSizeShortcut shortcut, double scale);

} // namespace nuvlo
