#include "Platform/ContentTypes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace nuvlo::platform {

std::optional<std::string> ContentTypes::forFilenameExtension(std::string_view extension)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> known = {{
        {"mp3", "public.mp3"},
        {"wav", "com.microsoft.waveform-audio"},
        {"m4a", "com.apple.m4a-audio"},
        {"aac", "public.aac-audio"},
        {"flac", "org.xiph.flac"},
        {"gguf", "public.data.gguf"},
    }};
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const auto found = std::find_if(known.begin(), known.end(), [&](const auto& entry) { return entry.first == lower; });
    if (found == known.end())
        return std::nullopt;
    return std::string(found->second);
}

} // namespace nuvlo::platform
