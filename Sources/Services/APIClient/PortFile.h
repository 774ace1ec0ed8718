// The port file the backend writes: where the client looks for it and how its text is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace nuvlo::platform {
struct FileContents;
}

namespace nuvlo {

struct PortFile {
    // Decimal integer with an optional sign, blanks and line ends around it; nothing else.
    static std::optional<std::int64_t> parse(std::string_view text);

    // The port file hands the host token to whatever listens on the port it names, so it counts
    // only when it is the user's own and nobody else may write it.
    static bool isTrusted(std::uint32_t ownerID, std::uint32_t mode, std::uint32_t userID);

    // The port of a file read together with its status, when that very file is trusted.
    static std::optional<std::int64_t> trustedPort(const platform::FileContents& file, std::uint32_t userID);

    // In the order they are looked at: beside the working directory's parent, in the
    // application's support folder (when there is one), in the user's ~/.nuvlo.
    static std::vector<std::filesystem::path> candidates(const std::filesystem::path& workingDirectory,
                                                         const std::optional<std::filesystem::path>& supportFolder,
                                                         const std::filesystem::path& home);
};

} // namespace nuvlo
