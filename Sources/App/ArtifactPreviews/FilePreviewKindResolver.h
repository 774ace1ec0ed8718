// How a file is previewed, from its name's extension, and images as data URLs for a page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace nuvlo::platform {
class FileSystem;
}

namespace nuvlo {

enum class FilePreviewImageError { tooLarge, unreadable };

struct FilePreviewKindResolver {
    static constexpr std::uint64_t maximumImageBytes = 8'000'000;

    // "markdown", "htmlSource", "code", "text", "pdf", "image" or "unsupported"; the extension
    // without its dot, in any letter case.
    static std::string kind(std::string_view extension);
    // For the extensions of kind "image" only.
    static std::optional<std::string> mimeTypeForImageExtension(std::string_view extension);
    // "data:<type>;base64,<bytes>", the type from the extension, once the bytes' header declares an image
    // of a known format within the pixel budget (see Bitmap::declaresDecodableImage); nothing is decoded.
    static std::variant<std::string, FilePreviewImageError> imageDataURL(platform::FileSystem& files,
                                                                         const std::filesystem::path& file);
    // The user's text for an image that cannot be shown.
    static std::string message(FilePreviewImageError error);
    // The extension of the path's last component, without its dot.
    static std::string extension(const std::filesystem::path& path);
};

} // namespace nuvlo
