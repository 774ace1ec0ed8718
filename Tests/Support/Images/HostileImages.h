// Images in every format the client decodes, made in the test: whole, cut inside their pixels in
// each way a decoder may fill in, declaring sizes past the pixel budget, with many frames or many
// ancillary chunks, and behind names that lie about their type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Bitmap.h"

namespace nuvlo::testing {

// What a decode may hold or reserve beyond its own pixels: the decoder's state and its libraries, and
// in a sanitizer build its shadow memory and quarantine (96 MiB seen under AddressSanitizer), far
// below the gigabytes a declared size would take.
constexpr std::int64_t decoderAllowanceMiB = 160;

struct HostileImage {
    enum class Kind {
        whole,          // decodes to `size` (and `pixels`, where the format keeps them exactly)
        cutInPixels,    // its header and framing are whole; only a decode can tell
        refusedByHeader // its header or framing refuses it before a pixel is decoded
    };
    std::string name;
    std::string extension; // of the file it is written as; it may lie
    std::string bytes;
    Kind kind = Kind::whole;
    std::optional<std::pair<int, int>> size{};
    std::vector<platform::Pixel> pixels{};
};

std::vector<HostileImage> hostileImages();

// `width` × `height` opaque pixels of a pattern that no two neighbours share.
std::vector<platform::Pixel> gradientPixels(int width, int height);
// A PNG of those pixels, interlaced or not; all of them, or only the first `passes` of its seven
// interlaced passes or its first `rows` rows, the rest of its framing whole.
std::string pngOf(int width, int height, const std::vector<platform::Pixel>& pixels, bool interlaced = false,
                  int passes = 7, int rows = -1);

} // namespace nuvlo::testing
