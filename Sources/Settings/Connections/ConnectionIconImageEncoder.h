// Turns an image file the user chose into a connection icon: a PNG of at most 36,864 bytes and
// 128 pixels on its longer side, upright, as a "data:image/png;base64," address. The file is read
// once through the file-system port (a regular file only, opened without blocking, at most 50 MiB)
// and decoded from memory. Pure work on the file: safe off the main thread.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nuvlo {

struct ConnectionIconImageEncoder {
    enum class EncodingError { unreadable, fileTooLarge, tooDetailed };
    using Result = std::variant<std::string, EncodingError>;

    // The longer side of the icon, tried in this order until the PNG is small enough.
    static constexpr std::array<int, 5> candidateSizes{128, 96, 64, 48, 32};
    static constexpr std::size_t largestPNGBytes = 36'864;
    static constexpr std::size_t largestFileBytes = 50 * 1024 * 1024;

    // The content types the file panel offers: PNG, JPEG, GIF, TIFF, BMP, HEIC, WebP.
    static const std::vector<std::string>& selectableTypes();
    static std::string_view message(EncodingError error);

    static Result dataURL(const std::filesystem::path& file);
};

} // namespace nuvlo
