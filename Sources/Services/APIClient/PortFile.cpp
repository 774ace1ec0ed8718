#include "Services/APIClient/PortFile.h"

#include <charconv>
#include <string>

#include "Platform/FileSystem.h"
#include "Services/Security/LocalFileTrust.h"
#include "Support/TextChecks.h"

namespace nuvlo {

std::optional<std::int64_t> PortFile::parse(std::string_view text)
{
    text = trimmingWhiteSpace(text);
    if (text.empty())
        return std::nullopt;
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

namespace {
// The port file hands the host token to whatever listens on the port it names.
constexpr std::uint16_t writableByOthers = 022;
}

PortFile::Reading PortFile::read(platform::FileSystem& files, const std::filesystem::path& file, std::uint32_t userID)
{
    auto contents = files.readRegularFile(file, LocalFileTrust::sizeLimit, LocalFileTrust::ownedByUser(userID, writableByOthers));
    if (!contents) {
        if (contents.error().code == std::errc::no_such_file_or_directory)
            return {};
        return {.port = std::nullopt, .failure = contents.error()};
    }
    // A number that is no TCP port would be wrapped onto another port by the resolver.
    auto port = parse(contents.value().bytes);
    if (port && (*port < 1 || *port > 65535))
        port.reset();
    return {.port = port, .failure = std::nullopt};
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
