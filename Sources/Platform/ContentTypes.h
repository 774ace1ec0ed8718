// Content type identifiers of the files the program offers to open, and the type the platform
// gives a file name extension.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvlo::platform {

struct ContentTypes {
    static constexpr const char* audiovisualContent = "public.audiovisual-content";
    static constexpr const char* audio = "public.audio";
    static constexpr const char* png = "public.png";
    static constexpr const char* jpeg = "public.jpeg";
    static constexpr const char* gif = "com.compuserve.gif";
    static constexpr const char* tiff = "public.tiff";
    static constexpr const char* bmp = "com.microsoft.bmp";
    static constexpr const char* heic = "public.heic";
    static constexpr const char* webp = "org.webmproject.webp";

    // The data type of files with `extension` (any letter case); none for an extension the
    // platform does not know.
    static std::optional<std::string> forFilenameExtension(std::string_view extension);
};

} // namespace nuvlo::platform
