// Small checks on text that comes from outside: backend answers and script output.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace nuvlo {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, surrogates or values past U+10FFFF.
bool isValidUTF8(std::string_view bytes);

// The bytes as text when they are valid UTF-8, `placeholder` otherwise.
std::string utf8OrPlaceholder(std::string_view bytes, std::string_view placeholder);

// The user's Application Support folder: `<home>/Library/Application Support`.
std::filesystem::path userApplicationSupportDirectory(const std::filesystem::path& home);

} // namespace nuvlo
