#include "Services/Preferences/LocalPreferences.h"

#include "Platform/FileSystem.h"
#include "Platform/JSON/Coding.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/RunProfileValues.h"

namespace nuvlo {

std::filesystem::path LocalPreferences::location(const std::filesystem::path& localHome)
{
    return localHome / ".config" / "nuvlo" / "preferences.json";
}

std::optional<LocalPreferences> readLocalPreferences(platform::FileSystem& fileSystem,
                                                     const std::filesystem::path& localHome)
{
    const auto path = LocalPreferences::location(localHome);
    if (!fileSystem.fileExists(path))
        return std::nullopt;
    auto bytes = fileSystem.readFile(path);
    if (!bytes)
        return std::nullopt;
    try {
        return json::decodeJSON<LocalPreferences>(bytes.value());
    } catch (const json::DecodingError&) {
        return std::nullopt;
    }
}

std::optional<LocalPreferences> readLocalPreferences()
{
    return readLocalPreferences(*platform::environment().fileSystem, RunProfileValues::localHomeURL());
}

} // namespace nuvlo
