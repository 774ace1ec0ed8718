#include "Support/NewFileClaim.h"

namespace nuvlo {

platform::FileResult<std::filesystem::path> claimNewFile(platform::FileSystem& files, const std::filesystem::path& folder,
                                                         const std::function<std::optional<std::string>(std::size_t)>& nameAt)
{
    platform::FileError failure{std::make_error_code(std::errc::file_exists), "No free name in \"" + folder.string() + "\""};
    for (std::size_t attempt = 0;; ++attempt) {
        const auto name = nameAt(attempt);
        if (!name)
            return failure;
        const auto path = folder / *name;
        auto created = files.createForRandomAccess(path, platform::FileCreation::exclusive);
        if (created)
            return path;
        failure = created.error();
        if (failure.code != std::errc::file_exists)
            return failure;
    }
}

} // namespace nuvlo
