// An image as the program passes it on: its encoded bytes and their format, known by the bytes'
// signature. `Bitmap` decodes one when pixels are needed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace nuvlo::platform {

enum class ImageFormat { png, tiff, jpeg, gif, webp, bmp, heic };

struct Image {
    ImageFormat format = ImageFormat::png;
    std::string data{};

    // The most bytes a pasted image may hold, whether it comes as data or as a file.
    static constexpr std::size_t maximumPastedBytes = 20'971'520;

    // Nothing when the bytes are no image of a known format.
    static std::optional<Image> fromData(std::string data);
    bool operator==(const Image&) const = default;
};

} // namespace nuvlo::platform
