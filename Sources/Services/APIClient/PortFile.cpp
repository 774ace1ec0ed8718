#include "Services/APIClient/PortFile.h"

#include "Platform/FileSystem.h"

#include <charconv>
#include <string>

namespace nuvlo {

std::optional<std::int64_t> PortFile::parse(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    // Parsed with its sign so that the most negative value stays in range.
    std::string signedDigits = negative ? "-" : "";
    signedDigits.append(text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
    if (ec != std::errc() || end != signedDigits.data() + signedDigits.size())
        return std::nullopt;
    return value;
}

bool PortFile::isTrusted(std::uint32_t ownerID, std::uint32_t mode, std::uint32_t userID)
{
    return ownerID == userID && (mode & 022) == 0;
}

std::optional<std::int64_t> PortFile::trustedPort(const platform::FileContents& file, std::uint32_t userID)
{
    if (!isTrusted(file.status.ownerID, file.status.permissions, userID))
        return std::nullopt;
    return parse(file.bytes);
}

std::vector<std::filesystem::path> PortFile::candidates(const std::filesystem::path& workingDirectory,
                                                        const std::optional<std::filesystem::path>& supportFolder,
                                                        const std::filesystem::path& home)
{
    std::vector<std::filesystem::path> paths{workingDirectory.parent_path() / ".server_port"};
    if (supportFolder)
        paths.push_back(*supportFolder / "server_port");
    paths.push_back(home / ".nuvlo" / ".server_port");
    return paths;
}

} // namespace nuvlo
