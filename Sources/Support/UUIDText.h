// A new random UUID in its 36-character upper-case text form.
#pragma once

#include <string>

namespace nuvlo {

std::string newUUIDText();

} // namespace nuvlo
