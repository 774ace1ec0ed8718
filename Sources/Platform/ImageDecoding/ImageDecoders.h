// One decoder per format over that format's own library, each deciding from the library's own
// signals whether the bytes held their image whole. Every size the bytes declare (the image, a
// frame, a canvas) is measured against the pixel budget before a pixel is allocated, and the work
// is bounded with it: only the first frame of an animation is decoded, ancillary data is skipped
// unread, and a progressive JPEG's scans are counted. So a decode holds at most its own pixels and
// its library's working memory, and takes time in proportion to its bytes and its pixels.
// Callers run decodes on the background pool.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/Bitmap.h"

namespace nuvlo::platform::decoding {

struct Request {
    // Only the header is read: its declared size is measured and no pixel is decoded.
    bool headerOnly = false;
    // A decoder that can decode at a reduced size (JPEG) decodes no smaller than this on the longer
    // side; 0 for the full size.
    int longestSide = 0;
};

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels{}; // empty for a header read
    // How the pixels are turned to stand upright, as EXIF numbers it (1: as they are).
    int orientation = 1;
};

// The most bytes a decoder's library may take for its own working memory in one allocation, and in
// all (libjpeg's coefficients of a progressive image): as much as the largest image's pixels.
constexpr std::uint64_t maximumWorkingBytes = Bitmap::maximumPixels * 4;
// A progressive JPEG may refine its image in many scans, each a pass over all its coefficients.
constexpr int maximumJPEGScans = 100;

inline bool fitsPixelBudget(std::uint64_t width, std::uint64_t height)
{
    return width >= 1 && height >= 1 && width <= Bitmap::maximumPixels && height <= Bitmap::maximumPixels &&
           width * height <= Bitmap::maximumPixels;
}

// The pixels of a decode that got this far: width × height transparent pixels, or none when the
// size is beyond the budget.
std::optional<Decoded> canvas(std::uint64_t width, std::uint64_t height, const Request& request);

// The orientation an EXIF block (a TIFF structure, after the "Exif\0\0" of a JPEG's APP1) gives its
// image; 1 when it gives none.
int exifOrientation(std::string_view tiff);

std::optional<Decoded> decodePNG(std::string_view bytes, const Request& request);
std::optional<Decoded> decodeJPEG(std::string_view bytes, const Request& request);
std::optional<Decoded> decodeGIF(std::string_view bytes, const Request& request);
std::optional<Decoded> decodeTIFF(std::string_view bytes, const Request& request);
std::optional<Decoded> decodeWebP(std::string_view bytes, const Request& request);
std::optional<Decoded> decodeHEIF(std::string_view bytes, const Request& request);

} // namespace nuvlo::platform::decoding
