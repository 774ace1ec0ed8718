#include "Platform/ImageDecoding/ImageDecoders.h"

namespace nuvlo::platform::decoding {

std::optional<Decoded> canvas(std::uint64_t width, std::uint64_t height, const Request& request)
{
    if (!fitsPixelBudget(width, height))
        return std::nullopt;
    Decoded decoded{int(width), int(height)};
    if (!request.headerOnly)
        decoded.pixels.assign(std::size_t(width * height), Pixel{0, 0, 0, 0});
    return decoded;
}

int exifOrientation(std::string_view tiff)
{
    if (tiff.size() < 8 || (tiff.substr(0, 2) != "II" && tiff.substr(0, 2) != "MM"))
        return 1;
    const bool little = tiff[0] == 'I';
    const auto number = [&](std::size_t at, int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= std::uint32_t(std::uint8_t(tiff[at + std::size_t(i)])) << (8 * (little ? i : count - 1 - i));
        return value;
    };
    const std::uint64_t directory = number(4, 4);
    if (directory + 2 > tiff.size())
        return 1;
    const auto entries = number(std::size_t(directory), 2);
    for (std::uint32_t entry = 0; entry < entries; ++entry) {
        const std::uint64_t at = directory + 2 + std::uint64_t(entry) * 12;
        if (at + 12 > tiff.size())
            return 1;
        if (number(std::size_t(at), 2) == 0x0112 && number(std::size_t(at) + 2, 2) == 3) {
            const auto orientation = int(number(std::size_t(at) + 8, 2));
            return orientation >= 1 && orientation <= 8 ? orientation : 1;
        }
    }
    return 1;
}

} // namespace nuvlo::platform::decoding
