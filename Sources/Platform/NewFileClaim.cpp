#include "Platform/NewFileClaim.h"

namespace nuvlo::platform {

FileResult<ClaimedFile> claimNewFile(FileSystem& files, const CandidateName& candidate)
{
    std::optional<FileError> failure;
    for (std::size_t attempt = 0;; ++attempt) {
        auto path = candidate(attempt);
        if (!path)
            break;
        auto created = files.createForRandomAccess(*path, FileCreation::exclusive);
        if (created)
            return ClaimedFile{std::move(*path), std::move(created.value())};
        failure = created.error();
        if (failure->code != std::errc::file_exists)
            break;
    }
    if (!failure)
        return FileError{std::make_error_code(std::errc::file_exists), "No name was left to create a file at"};
    return *failure;
}

} // namespace nuvlo::platform
