// What "the previewed file changed" means: its modification date or its size is another.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace nuvlo::platform {
class FileSystem;
}

namespace nuvlo {

struct AgentTaskPreviewFileRevision {
    std::int64_t modificationSeconds = 0;
    std::int64_t modificationNanoseconds = 0;
    std::uint64_t fileSize = 0;

    bool operator==(const AgentTaskPreviewFileRevision&) const = default;

    // None when the file's status cannot be read.
    static std::optional<AgentTaskPreviewFileRevision> of(platform::FileSystem& files, const std::filesystem::path& file);
};

} // namespace nuvlo
