// Local files that steer the client (port, credentials and manifest files) are read only through
// the file system's checked read: a regular file, small, and for those that hand out trust, the
// user's own and closed to others.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/FileSystem.h"

namespace nuvlo {

struct LocalFileTrust {
    // Far more than any of these files holds.
    static constexpr std::size_t sizeLimit = 64 * 1024;

    // Refuses a file that another user owns, or on which any of `forbiddenModeBits` is set.
    static platform::FileSystem::FileCheck ownedByUser(std::uint32_t userID, std::uint16_t forbiddenModeBits);
};

} // namespace nuvlo
