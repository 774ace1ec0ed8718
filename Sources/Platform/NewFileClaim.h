// A file the program names for itself in a folder others write to (another window, another client
// of the same person): the name is claimed by the call that makes it, so two writers in one
// instant never share, replace or remove each other's file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Platform/FileSystem.h"

namespace nuvlo::platform {

struct ClaimedFile {
    std::filesystem::path path;
    std::unique_ptr<RandomAccessFile> file;
};

// The name to try at each attempt (0, 1, …); nothing when none is left.
using CandidateName = std::function<std::optional<std::filesystem::path>(std::size_t attempt)>;

// Makes a new, empty file at the first candidate that nothing has (a file, a folder, a FIFO, a
// dangling link all count), exclusively and never through a link. Fails with the file system's
// error, or with file_exists when every candidate was taken.
FileResult<ClaimedFile> claimNewFile(FileSystem& files, const CandidateName& candidate);

} // namespace nuvlo::platform
