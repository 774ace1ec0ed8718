// Modifier names as the backend stores them ("cmd", "Option", "fn", …) turned into key modifier
// flags; names are compared without regard to case and unknown ones are ignored.
#pragma once

#include <string>
#include <vector>

#include "Platform/KeyModifiers.h"

namespace nuvlo {

platform::KeyModifiers modifierFlags(const std::vector<std::string>& modifiers);

} // namespace nuvlo
