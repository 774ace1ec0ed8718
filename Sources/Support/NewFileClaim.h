// A file the client names for itself in a folder that other writers share (another window of the
// client, a second client of the same person) is claimed by the call that names it: made there new
// and empty, exclusively and never through a link, under the first name nothing has yet. Until
// that call removes it, no one else's write or clean-up takes the name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Platform/FileSystem.h"

namespace nuvlo {

// `nameAt(n)` is the n-th name to try, from 0; none when there are no more. The claimed file, or
// the error that stopped the claim: file_exists when every name was taken (by anything, a dangling
// link included).
platform::FileResult<std::filesystem::path> claimNewFile(platform::FileSystem& files, const std::filesystem::path& folder,
                                                         const std::function<std::optional<std::string>(std::size_t)>& nameAt);

} // namespace nuvlo
