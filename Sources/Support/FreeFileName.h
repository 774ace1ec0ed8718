// A file the client names for itself in a folder others write to: made new and empty under the
// first name that nothing has, exclusively and never through a link, so the name is the caller's
// own and no other writer's file is ever replaced, written through or removed in its place.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Platform/FileSystem.h"

namespace nuvlo {

// The `n`-th name to try, from 0; nothing once there is none left.
using FileNameCandidates = std::function<std::optional<std::string>(std::size_t n)>;

// The path of the file made. Fails with file_exists when every name was taken (a file, a folder,
// a link, dangling or not, a FIFO), or with the first other failure.
platform::FileResult<std::filesystem::path> createFileUnderFreeName(platform::FileSystem& files,
                                                                    const std::filesystem::path& folder,
                                                                    const FileNameCandidates& names);

// `<stem><extension>`, then `<stem>_2<extension>` and on to `<stem>_<limit><extension>`.
FileNameCandidates numberedFileNames(std::string stem, std::string extension, std::size_t limit = 100);

} // namespace nuvlo
