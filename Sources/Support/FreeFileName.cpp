#include "Support/FreeFileName.h"

namespace nuvlo {

platform::FileResult<std::filesystem::path> createFileUnderFreeName(platform::FileSystem& files,
                                                                    const std::filesystem::path& folder,
                                                                    const FileNameCandidates& names)
{
    std::optional<platform::FileError> taken;
    for (std::size_t n = 0;; ++n) {
        const auto name = names(n);
        if (!name)
            break;
        const auto path = folder / *name;
        auto created = files.createForRandomAccess(path, platform::FileCreation::exclusive);
        if (created)
            return path;
        if (created.error().code != std::errc::file_exists)
            return created.error();
        taken = created.error();
    }
    if (taken)
        return *taken;
    return platform::FileError{std::make_error_code(std::errc::invalid_argument), "no file name to try in \"" + folder.string() + "\""};
}

FileNameCandidates numberedFileNames(std::string stem, std::string extension, std::size_t limit)
{
    return [stem = std::move(stem), extension = std::move(extension), limit](std::size_t n) -> std::optional<std::string> {
        if (n >= limit)
            return std::nullopt;
        return stem + (n == 0 ? std::string() : "_" + std::to_string(n + 1)) + extension;
    };
}

} // namespace nuvlo
