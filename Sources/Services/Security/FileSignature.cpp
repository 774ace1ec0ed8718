#include "Services/Security/FileSignature.h"

#include "Platform/FileSystem.h"

namespace nuvlo {

std::optional<FileSignature> FileSignature::of(platform::FileSystem& fileSystem, const std::filesystem::path& path)
{
    const auto status = fileSystem.status(path);
    if (!status)
        return std::nullopt;
    return of(*status);
}

FileSignature FileSignature::of(const platform::FileStatus& status)
{
    return FileSignature{status.inode, status.modificationSeconds, status.modificationNanoseconds,
                         status.size,  status.ownerID,             std::uint16_t(status.permissions & 07777)};
}

} // namespace nuvlo
