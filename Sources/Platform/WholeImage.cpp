#include "Platform/WholeImage.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace nuvlo::platform {

namespace {

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at)
{
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
    return value;
}

std::uint8_t byteAt(std::string_view bytes, std::size_t at) { return std::uint8_t(bytes[at]); }

bool isWholePNG(std::string_view bytes)
{
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint64_t end = at + 12 + std::uint64_t(bigEndian32(bytes, at));
        if (end > bytes.size())
            return false;
        if (bytes.substr(at + 4, 4) == "IEND")
            return true;
        at = std::size_t(end);
    }
    return false;
}

bool isRestartOrStandalone(std::uint8_t marker) { return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01; }

// After a scan's header: the entropy-coded data runs to the next marker that is no stuffed byte
// and no restart marker. Returns where that marker starts, or the end.
std::size_t endOfScan(std::string_view bytes, std::size_t at)
{
    for (; at + 1 < bytes.size(); ++at) {
        const auto next = byteAt(bytes, at + 1);
        if (byteAt(bytes, at) == 0xFF && next != 0x00 && next != 0xFF && !isRestartOrStandalone(next))
            return at;
    }
    return bytes.size();
}

bool isWholeJPEG(std::string_view bytes)
{
    std::size_t at = 2;
    while (at + 1 < bytes.size()) {
        if (byteAt(bytes, at) != 0xFF || byteAt(bytes, at + 1) == 0xFF) {
            ++at; // fill bytes, and anything a decoder skips between segments
            continue;
        }
        const auto marker = byteAt(bytes, at + 1);
        if (marker == 0xD9)
            return true;
        if (isRestartOrStandalone(marker) || marker == 0x00 || marker == 0xD8) {
            at += 2;
            continue;
        }
        if (at + 4 > bytes.size())
            return false;
        const std::size_t end = at + 2 + (std::size_t(byteAt(bytes, at + 2)) << 8 | byteAt(bytes, at + 3));
        if (end > bytes.size())
            return false;
        at = marker == 0xDA ? endOfScan(bytes, end) : end;
    }
    return false;
}

// The lengths of the headers of BMP's versions: OS/2 1 and 2 (12, 16, 64), Windows 3 (40) with
// or without its bit fields (52, 56), and versions 4 and 5 (108, 124). A header's own length is
// what a decoder reads before anything else, so no other is taken.
bool isBMPHeaderLength(std::uint32_t length)
{
    for (const std::uint32_t known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u})
        if (length == known)
            return true;
    return false;
}

struct BMPHeader {
    std::uint64_t pixelsAt;
    DeclaredSize size;
    std::uint64_t bitsPerPixel;
    std::uint32_t compression;
    std::uint64_t declaredPixelBytes;
};

std::optional<BMPHeader> bmpHeader(std::string_view bytes)
{
    if (bytes.size() < 26)
        return std::nullopt;
    const auto headerSize = littleEndian(bytes, 14, 4);
    if (!isBMPHeaderLength(headerSize) || 14 + std::uint64_t(headerSize) > bytes.size())
        return std::nullopt;
    BMPHeader header{littleEndian(bytes, 10, 4), {}, 0, 0, 0};
    if (headerSize == 12) {
        header.size = {littleEndian(bytes, 18, 2), littleEndian(bytes, 20, 2)};
        header.bitsPerPixel = littleEndian(bytes, 24, 2);
        return header;
    }
    header.size = {std::uint64_t(std::abs(std::int64_t(std::int32_t(littleEndian(bytes, 18, 4))))),
                   std::uint64_t(std::abs(std::int64_t(std::int32_t(littleEndian(bytes, 22, 4)))))};
    header.bitsPerPixel = littleEndian(bytes, 28, 2);
    header.compression = littleEndian(bytes, 30, 4);
    header.declaredPixelBytes = littleEndian(bytes, 34, 4);
    return header;
}

bool isWholeBMP(std::string_view bytes)
{
    const auto header = bmpHeader(bytes);
    if (!header)
        return false;
    // Uncompressed rows (plain, or with bit fields) are padded to four bytes; a compressed image
    // holds the size its header gives.
    const bool uncompressed = header->compression == 0 || header->compression == 3 || header->compression == 6;
    const std::uint64_t rowBytes = (header->size.width * header->bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t pixelBytes = uncompressed ? rowBytes * header->size.height : header->declaredPixelBytes;
    return header->pixelsAt + pixelBytes <= bytes.size();
}

bool isWholeWebP(std::string_view bytes)
{
    return bytes.size() >= 12 && std::uint64_t(littleEndian(bytes, 4, 4)) + 8 <= bytes.size();
}

bool isWholeHEIF(std::string_view bytes)
{
    std::uint64_t at = 0;
    while (at < bytes.size()) {
        if (at + 8 > bytes.size())
            return false;
        std::uint64_t size = bigEndian32(bytes, std::size_t(at));
        if (size == 0)
            return true; // the last box runs to the end
        if (size == 1) {
            if (at + 16 > bytes.size())
                return false;
            size = std::uint64_t(bigEndian32(bytes, std::size_t(at + 8))) << 32 | bigEndian32(bytes, std::size_t(at + 12));
        }
        if (size < 8 || size > bytes.size() - at)
            return false;
        at += size;
    }
    return true;
}

} // namespace

std::optional<DeclaredSize> declaredBMPSize(std::string_view bytes)
{
    const auto header = bmpHeader(bytes);
    return header ? std::optional(header->size) : std::nullopt;
}

bool isWholeImage(const Image& image)
{
    const std::string_view bytes = image.data;
    switch (image.format) {
    case ImageFormat::png: return isWholePNG(bytes);
    case ImageFormat::jpeg: return isWholeJPEG(bytes);
    case ImageFormat::bmp: return isWholeBMP(bytes);
    case ImageFormat::webp: return isWholeWebP(bytes);
    case ImageFormat::heic: return isWholeHEIF(bytes);
    case ImageFormat::gif:
    case ImageFormat::tiff: return true;
    }
    return false;
}

} // namespace nuvlo::platform
