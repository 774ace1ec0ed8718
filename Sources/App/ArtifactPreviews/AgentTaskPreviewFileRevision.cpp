#include "App/ArtifactPreviews/AgentTaskPreviewFileRevision.h"

#include "Platform/FileSystem.h"

namespace nuvlo {

std::optional<AgentTaskPreviewFileRevision> AgentTaskPreviewFileRevision::of(platform::FileSystem& files,
                                                                             const std::filesystem::path& file)
{
    const auto status = files.status(file);
    if (!status || status->size < 0)
        return std::nullopt;
    return AgentTaskPreviewFileRevision{status->modificationSeconds, status->modificationNanoseconds,
                                        static_cast<std::uint64_t>(status->size)};
}

} // namespace nuvlo
