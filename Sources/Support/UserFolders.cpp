#include "Support/UserFolders.h"

namespace nuvlo {

std::filesystem::path userApplicationSupportDirectory(const std::filesystem::path& home)
{
    return home / "Library" / "Application Support";
}

} // namespace nuvlo
