// Texts compared as the model catalogue compares them: canonically equivalent texts are equal,
// otherwise ordered by Unicode scalar value, case-sensitive and without locale.
#pragma once

#include <string>
#include <string_view>

namespace nuvlo {

// The canonical composition (NFC) of UTF-8 text; ill-formed sequences become U+FFFD.
std::string canonicalComposition(std::string_view text);

// UTF-8 byte order is scalar-value order, so the composed forms compare as plain bytes.
bool canonicallyEqual(std::string_view a, std::string_view b);

} // namespace nuvlo
