// The user's standard folders, kept under the home folder as they are named on the desktop.
#pragma once

#include <filesystem>

namespace nuvlo {

// The user's Application Support folder: `<home>/Library/Application Support`.
std::filesystem::path userApplicationSupportDirectory(const std::filesystem::path& home);

} // namespace nuvlo
