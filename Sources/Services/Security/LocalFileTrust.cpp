#include "Services/Security/LocalFileTrust.h"

#include <fmt/format.h>

namespace nuvlo {

platform::FileSystem::FileCheck LocalFileTrust::ownedByUser(std::uint32_t userID, std::uint16_t forbiddenModeBits)
{
    return [userID, forbiddenModeBits](const platform::FileStatus& status) -> std::optional<std::string> {
        if (status.ownerID != userID)
            return fmt::format("owned by user {}, not by user {}", status.ownerID, userID);
        if (status.permissions & forbiddenModeBits)
            return fmt::format("open to others (mode {:04o})", status.permissions);
        return std::nullopt;
    };
}

} // namespace nuvlo
