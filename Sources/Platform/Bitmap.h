// Decoded pixels: 8-bit RGBA, rows top to bottom, not premultiplied. Decoding goes through the
// library of the format the bytes' signature names, never one that guesses, so bytes that claim to
// be a PNG are never read as something else. A decode takes time in proportion to the image's bytes
// and pixels, and holds at most its pixels and its library's working memory: it belongs on the
// background pool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Image.h"

namespace nuvlo::platform {

struct Pixel {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    bool operator==(const Pixel&) const = default;
};

class Bitmap {
public:
    // The most pixels a decoded image may have: 48 Mi, which holds the largest screen a person
    // copies from at twice its points (an 8K display's 7680 × 4320 pixels) and a 48-megapixel
    // camera photo (8064 × 6048). A decoded bitmap is then at most 192 MiB, its decoder's buffer at
    // most as large again.
    static constexpr std::uint64_t maximumPixels = std::uint64_t(8192) * 6144;

    // `pixels` holds width × height pixels, row by row; nothing when the sizes disagree or are 0.
    static std::optional<Bitmap> make(int width, int height, std::vector<Pixel> pixels);
    // Nothing when the bytes are no image, a broken one, one that does not hold its image whole
    // (by its framing, see isWholeImage, and by its format's decoder) or one that declares more
    // than maximumPixels in any size (the image, its canvas or its first frame), refused before its
    // pixels are allocated. An animation gives its first frame; no other is read.
    static std::optional<Bitmap> decode(const Image& image);
    static std::optional<Bitmap> decode(std::string data);
    // Whether decode() would go on past the header: the bytes are whole by their framing and their
    // format's decoder reads a header that declares a size within maximumPixels. No pixel is
    // decoded, so it is quick enough for the main thread.
    static bool declaresDecodableImage(const Image& image);
    // Decoded no larger than `longestSide` on its longer side (never enlarged, the aspect kept) and
    // turned upright by the orientation the image carries. JPEG is decoded at the reduced size
    // directly. Nothing for a size below 1 or an image decode() refuses.
    static std::optional<Bitmap> decodeUpright(const Image& image, int longestSide);

    int width() const { return width_; }
    int height() const { return height_; }
    const Pixel& pixel(int x, int y) const { return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
    const std::vector<Pixel>& pixels() const { return pixels_; }

    // Resampled to `width` × `height` with bilinear filtering; nothing for a size below 1.
    std::optional<Bitmap> scaled(int width, int height) const;
    // Fitted within `longestSide` on its longer side, the aspect kept; never enlarged. Nothing for a
    // size below 1.
    std::optional<Bitmap> scaledWithin(int longestSide) const;
    // A PNG of the pixels; nothing when the encoder fails.
    std::optional<Image> pngImage() const;

    bool operator==(const Bitmap&) const = default;

private:
    Bitmap(int width, int height, std::vector<Pixel> pixels) : width_(width), height_(height), pixels_(std::move(pixels)) {}

    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

} // namespace nuvlo::platform
