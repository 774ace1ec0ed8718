// A 64-bit difference hash of an image, so that the backend can tell nearly equal captures apart
// without comparing pixels: sixteen lower-case hex digits.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace nuvlo {

class PerceptualHashService {
public:
    // 8 rows of 9 luminance samples, row after row.
    static constexpr std::size_t gridSize = 72;

    // None when the file cannot be read as a capture's file is (see CaptureFile) or decoded, or has
    // no pixels.
    static std::optional<std::string> differenceHash(const std::string& imagePath);
    // The hash of an image's encoded bytes; none when they cannot be decoded or hold no pixels.
    static std::optional<std::string> imageDifferenceHash(std::string imageBytes);
    // None unless the grid holds exactly 72 values. Bit by bit, row-major from the most
    // significant: is a sample greater than its right-hand neighbour.
    static std::optional<std::string> differenceHash(std::span<const std::uint8_t> luminance);
};

} // namespace nuvlo
