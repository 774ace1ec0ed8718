// What the credential store remembers of the file it read, to see whether it changed since.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace nuvlo::platform {
class FileSystem;
struct FileStatus;
} // namespace nuvlo::platform

namespace nuvlo {

struct FileSignature {
    std::uint64_t inode = 0;
    std::int64_t modificationSeconds = 0;
    std::int64_t modificationNanoseconds = 0;
    std::int64_t size = 0;
    std::uint32_t ownerID = 0;
    std::uint16_t permissions = 0; // the low twelve bits of the mode

    bool operator==(const FileSignature&) const = default;

    // Absent when the status cannot be read (no such file, no access); links are followed.
    static std::optional<FileSignature> of(platform::FileSystem& fileSystem, const std::filesystem::path& path);
    static FileSignature of(const platform::FileStatus& status);
};

} // namespace nuvlo
