// Images in every format the client decodes, whole, cut, lying about their type or their size, and
// animated: a whole one decodes exactly, anything else is refused, within a time and a memory
// bound whatever size the bytes declare.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Bitmap.h"
#include "Support/Images/HostileImages.h"
#include "Support/MemoryPeak.h"

namespace nuvlo::platform {
namespace {

using testing::decoderAllowanceMiB;
using testing::HostileImage;
using testing::peakMiBDuring;

std::string imageFixture(const std::string& name)
{
    std::ifstream stream(std::filesystem::path(NUVLO_SOURCE_DIR) / "Tests/Platform/Images/Fixtures" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

std::string bigEndian(std::uint32_t value)
{
    return {char(value >> 24), char(value >> 16 & 0xFF), char(value >> 8 & 0xFF), char(value & 0xFF)};
}

void putLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + std::size_t(i)] = char(value >> (8 * i) & 0xFF);
}

std::uint32_t crc32(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= std::uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    return bigEndian(std::uint32_t(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A PNG whose header declares `width` × `height` (RGBA), followed by a little image data and its end.
std::string pngDeclaring(std::uint32_t width, std::uint32_t height)
{
    const std::string header = bigEndian(width) + bigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", std::string("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10)) + pngChunk("IEND", "");
}

// The fixture JPEG with its frame header declaring another size.
std::string jpegDeclaring(std::uint16_t width, std::uint16_t height)
{
    auto bytes = imageFixture("two-by-two.jpeg");
    const auto frame = bytes.find("\xFF\xC0");
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xFF);
    return bytes;
}

// An 8-bit run-length BMP declaring `width` × `height` whose data is only the end-of-bitmap code.
std::string runLengthBMPDeclaring(std::uint32_t width, std::uint32_t height)
{
    std::string bytes(54 + 8 + 2, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    putLittleEndian(bytes, 2, std::uint32_t(bytes.size()), 4);
    putLittleEndian(bytes, 10, 62, 4);
    putLittleEndian(bytes, 14, 40, 4);
    putLittleEndian(bytes, 18, width, 4);
    putLittleEndian(bytes, 22, height, 4);
    putLittleEndian(bytes, 26, 1, 2);
    putLittleEndian(bytes, 28, 8, 2);
    putLittleEndian(bytes, 30, 1, 4);
    putLittleEndian(bytes, 34, 2, 4);
    putLittleEndian(bytes, 46, 2, 4);
    bytes[54 + 2] = char(0xFF); // the second colour of the palette
    bytes[62] = 0;
    bytes[63] = 1;
    return bytes;
}

std::string bmpDeclaring(std::uint32_t width, std::uint32_t height)
{
    auto bytes = imageFixture("two-by-two.bmp");
    putLittleEndian(bytes, 18, width, 4);
    putLittleEndian(bytes, 22, height, 4);
    return bytes;
}

std::string webpDeclaring(std::uint16_t width, std::uint16_t height)
{
    auto bytes = imageFixture("two-by-two.webp");
    const auto start = bytes.find("\x9d\x01\x2a");
    putLittleEndian(bytes, start + 3, width, 2);
    putLittleEndian(bytes, start + 5, height, 2);
    return bytes;
}

std::string gifDeclaring(std::uint16_t width, std::uint16_t height)
{
    auto bytes = imageFixture("two-by-two.gif");
    putLittleEndian(bytes, 6, width, 2);
    putLittleEndian(bytes, 8, height, 2);
    return bytes;
}

std::string tiffDeclaring(std::uint16_t width, std::uint16_t height)
{
    auto bytes = imageFixture("two-by-two.tiff");
    putLittleEndian(bytes, 0x22, width, 2);
    putLittleEndian(bytes, 0x2E, height, 2);
    return bytes;
}

// Two 2 × 2 frames, red then blue, over the fixture's palette.
std::string animatedGIF()
{
    const auto fixture = imageFixture("two-by-two.gif");
    const std::string head = fixture.substr(0, 19);
    const std::string control("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);
    const std::string descriptor("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10);
    return head + control + descriptor + std::string("\x02\x03\x84\x1D\x05\x00", 6) + control + descriptor +
           std::string("\x02\x03\x8C\x1D\x05\x00", 6) + ";";
}

// Two frames of the fixture's picture in an animated WebP container, on a canvas of `side` × `side`.
std::string animatedWebP(std::uint32_t side = 2)
{
    const auto frame = imageFixture("two-by-two.webp").substr(12);
    const auto chunk = [](const std::string& type, const std::string& data) {
        std::string size(4, '\0');
        putLittleEndian(size, 0, std::uint32_t(data.size()), 4);
        return type + size + data + (data.size() % 2 ? std::string(1, '\0') : std::string());
    };
    std::string canvas("\x02\x00\x00\x00", 4);
    canvas += std::string(6, '\0');
    putLittleEndian(canvas, 4, side - 1, 3);
    putLittleEndian(canvas, 7, side - 1, 3);
    const std::string placement("\x00\x00\x00\x00\x00\x00\x01\x00\x00\x01\x00\x00\x64\x00\x00\x00", 16);
    const auto body = "WEBP" + chunk("VP8X", canvas) + chunk("ANIM", std::string(6, '\0')) + chunk("ANMF", placement + frame) +
                      chunk("ANMF", placement + frame);
    std::string size(4, '\0');
    putLittleEndian(size, 0, std::uint32_t(body.size()), 4);
    return "RIFF" + size + body;
}

const Pixel wholeRed{255, 0, 0};
const Pixel wholeGreen{0, 255, 0};
const Pixel wholeBlue{0, 0, 255};
const Pixel wholeWhite{255, 255, 255};

struct ImageCase {
    std::string name;
    std::optional<ImageFormat> format; // the decoder asked for; by default the one the signature names
    std::string bytes;
    // What a whole image decodes to: its size, and its pixels where the format keeps them exactly.
    std::optional<std::pair<int, int>> size;
    std::vector<Pixel> pixels;
};

std::vector<ImageCase> imageCases()
{
    const auto gradient = [](int width, int height) {
        std::vector<Pixel> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back({std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), std::uint8_t(255 - (x + y) % 200)});
        return pixels;
    };
    const auto small = gradient(3, 2);
    const auto smallPNG = Bitmap::make(3, 2, small)->pngImage()->data;
    const auto large = gradient(2048, 1536);
    const auto largePNG = Bitmap::make(2048, 1536, large)->pngImage()->data;
    const auto onePNG = Bitmap::make(1, 1, {wholeRed})->pngImage()->data;
    const auto jpeg = imageFixture("two-by-two.jpeg");
    const auto bmp = imageFixture("two-by-two.bmp");
    const auto webp = imageFixture("two-by-two.webp");
    const auto gif = imageFixture("two-by-two.gif");
    const auto tiff = imageFixture("two-by-two.tiff");
    const auto cut = [](const std::string& bytes, std::size_t keep) { return bytes.substr(0, keep); };
    const auto shortBy = [](const std::string& bytes, std::size_t missing) { return bytes.substr(0, bytes.size() - missing); };
    const auto scanStart = jpeg.find("\xFF\xDA");
    using Size = std::pair<int, int>;
    return {
        {"PNG whole", {}, smallPNG, Size{3, 2}, small},
        {"PNG 1 × 1", {}, onePNG, Size{1, 1}, {wholeRed}},
        {"PNG 2048 × 1536", {}, largePNG, Size{2048, 1536}, large},
        {"PNG cut in its signature", {}, cut(smallPNG, 4), {}, {}},
        {"PNG cut in its header", {}, cut(smallPNG, 20), {}, {}},
        {"PNG cut after its header", {}, cut(smallPNG, 33), {}, {}},
        {"PNG cut in its image data", {}, cut(largePNG, largePNG.size() / 2), {}, {}},
        {"PNG without its end", {}, shortBy(smallPNG, 12), {}, {}},
        {"PNG missing its end's checksum", {}, shortBy(smallPNG, 4), {}, {}},
        {"PNG declaring 16384 × 16384", {}, pngDeclaring(16384, 16384), {}, {}},
        {"PNG declaring 30000 × 30000", {}, pngDeclaring(30000, 30000), {}, {}},
        {"PNG declaring 65535 × 65535", {}, pngDeclaring(65535, 65535), {}, {}},
        {"PNG declaring 1 × 100000000", {}, pngDeclaring(1, 100'000'000), {}, {}},
        {"JPEG bytes behind a PNG's name", ImageFormat::png, jpeg, {}, {}},
        {"JPEG whole", {}, jpeg, Size{2, 2}, {}},
        {"JPEG 10 bytes short", {}, shortBy(jpeg, 10), {}, {}},
        {"JPEG missing only its end marker", {}, shortBy(jpeg, 2), {}, {}},
        {"JPEG cut in its tables", {}, cut(jpeg, 200), {}, {}},
        {"JPEG cut at its scan", {}, cut(jpeg, scanStart + 4), {}, {}},
        {"JPEG declaring 8000 × 8000", {}, jpegDeclaring(8000, 8000), {}, {}},
        {"JPEG declaring 20000 × 20000", {}, jpegDeclaring(20000, 20000), {}, {}},
        {"JPEG declaring 65500 × 65500", {}, jpegDeclaring(65500, 65500), {}, {}},
        {"PNG bytes behind a JPEG's name", ImageFormat::jpeg, smallPNG, {}, {}},
        {"BMP whole", {}, bmp, Size{2, 2}, {wholeRed, wholeGreen, wholeBlue, wholeWhite}},
        {"BMP cut in its pixels", {}, shortBy(bmp, 3), {}, {}},
        {"BMP cut in its header", {}, cut(bmp, 30), {}, {}},
        {"BMP declaring 8000 × 8000 in 70 bytes", {}, bmpDeclaring(8000, 8000), {}, {}},
        {"run-length BMP declaring 8000 × 8000", {}, runLengthBMPDeclaring(8000, 8000), {}, {}},
        {"run-length BMP declaring 65535 × 65535", {}, runLengthBMPDeclaring(65535, 65535), {}, {}},
        {"WebP whole", {}, webp, Size{2, 2}, {}},
        {"WebP animated", {}, animatedWebP(), Size{2, 2}, {}},
        {"WebP cut in its frame", {}, shortBy(webp, 10), {}, {}},
        {"WebP cut in its header", {}, cut(webp, 24), {}, {}},
        {"WebP declaring 16383 × 16383", {}, webpDeclaring(16383, 16383), {}, {}},
        {"WebP animated on a canvas of 16384 × 16384", {}, animatedWebP(16384), {}, {}},
        {"GIF whole", {}, gif, Size{2, 2}, {wholeRed, wholeRed, wholeRed, wholeRed}},
        {"GIF animated", {}, animatedGIF(), Size{2, 2}, {wholeRed, wholeRed, wholeRed, wholeRed}},
        {"GIF cut in its frame", {}, cut(gif, 30), {}, {}},
        {"GIF declaring 65535 × 65535", {}, gifDeclaring(65535, 65535), {}, {}},
        {"TIFF whole", {}, tiff, Size{2, 2}, {wholeRed, wholeGreen, wholeBlue, wholeWhite}},
        {"TIFF cut", {}, cut(tiff, 40), {}, {}},
        {"TIFF declaring 65535 × 65535", {}, tiffDeclaring(65535, 65535), {}, {}},
        {"HEIF cut in its first box", {}, std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1", 20), {}, {}},
        {"HEIF with a box beyond its end", {}, std::string("\0\0\0\x10" "ftypheic\0\0\0\0" "\0\0\x10\0mdat", 24), {}, {}},
    };
}

// Every row within a time and a memory bound that a loaded machine or a sanitizer build keeps:
// what a row may hold is what its own pixels need (a whole image), or next to nothing (a refusal).
TEST(BitmapIntegrity, WholeImagesDecodeExactlyAndAnythingElseIsRefusedWithinBounds)
{
    for (const auto& c : imageCases()) {
        SCOPED_TRACE(c.name);
        auto image = Image::fromData(c.bytes);
        if (c.format)
            image = Image{*c.format, c.bytes};
        if (!image) {
            EXPECT_FALSE(c.size) << "no image by its signature";
            continue;
        }
        std::optional<Bitmap> decoded;
        const auto start = std::chrono::steady_clock::now();
        const auto peak = peakMiBDuring([&] { decoded = Bitmap::decode(*image); });
        const auto took = std::chrono::steady_clock::now() - start;
        const std::int64_t ownMiB = c.size ? std::int64_t(c.size->first) * c.size->second * 4 / (1 << 20) : 0;
        EXPECT_LE(peak.held, decoderAllowanceMiB + 4 * ownMiB) << "MiB held at the peak";
        EXPECT_LE(peak.reserved, decoderAllowanceMiB + 4 * ownMiB) << "MiB reserved at the peak";
        EXPECT_LT(took, std::chrono::seconds(c.size ? 10 : 2));
        if (!c.size) {
            EXPECT_FALSE(decoded);
            continue;
        }
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width(), c.size->first);
        EXPECT_EQ(decoded->height(), c.size->second);
        if (!c.pixels.empty()) {
            EXPECT_TRUE(decoded->pixels() == c.pixels) << "pixels differ";
        }
    }
}

// The budget holds at the edge: the declared size is what counts, before any pixel is made.
TEST(BitmapIntegrity, ThePixelBudgetIsTheDeclaredSize)
{
    EXPECT_EQ(Bitmap::maximumPixels, 8192u * 6144u);
    for (const auto& [width, height, fits] : std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>>{
             {8192, 6144, true}, {8192, 6145, false}, {6144, 8193, false}, {50'331'648, 1, true}, {50'331'649, 1, false}}) {
        SCOPED_TRACE(std::to_string(width) + " × " + std::to_string(height));
        std::optional<Bitmap> decoded;
        const auto peak = peakMiBDuring([&] { decoded = Bitmap::decode(pngDeclaring(width, height)); });
        EXPECT_FALSE(decoded) << "its data holds one row at most";
        if (!fits) {
            EXPECT_LE(peak.held, decoderAllowanceMiB) << "refused before its pixels were allocated";
            EXPECT_LE(peak.reserved, decoderAllowanceMiB) << "refused before its pixels were reserved";
        }
    }
}

// Images made in the test, in each way a decoder may fill in what is missing, declare more than
// the budget or make its work grow: each is decoded exactly or refused, within 2 s, holding and
// reserving no more than a fixed allowance beyond four times its own pixels. Decoded to fit an
// icon, the same holds: a cut image is no more whole for being made smaller.
TEST(BitmapIntegrity, HostileImagesInEveryFormatAreDecodedExactlyOrRefusedWithinBounds)
{
    for (const auto& c : testing::hostileImages()) {
        SCOPED_TRACE(c.name);
        const auto image = Image::fromData(c.bytes);
        const std::int64_t ownMiB = c.size ? std::int64_t(c.size->first) * c.size->second * 4 / (1 << 20) : 0;
        for (const bool fitted : {false, true}) {
            SCOPED_TRACE(fitted ? "fitted within 32 pixels" : "at its own size");
            std::optional<Bitmap> decoded;
            const auto start = std::chrono::steady_clock::now();
            const auto peak = peakMiBDuring([&] {
                if (image)
                    decoded = fitted ? Bitmap::decodeUpright(*image, 32) : Bitmap::decode(*image);
            });
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
            EXPECT_LE(peak.held, decoderAllowanceMiB + 4 * ownMiB) << "MiB held at the peak";
            EXPECT_LE(peak.reserved, decoderAllowanceMiB + 4 * ownMiB) << "MiB reserved at the peak";
            if (c.kind != HostileImage::Kind::whole) {
                EXPECT_FALSE(decoded) << "a partial or oversized image is refused";
                continue;
            }
            ASSERT_TRUE(decoded);
            if (fitted) {
                EXPECT_EQ(std::max(decoded->width(), decoded->height()), std::min(32, std::max(c.size->first, c.size->second)));
                continue;
            }
            EXPECT_EQ(decoded->width(), c.size->first);
            EXPECT_EQ(decoded->height(), c.size->second);
            if (!c.pixels.empty()) {
                EXPECT_TRUE(decoded->pixels() == c.pixels) << "pixels differ";
            }
        }
    }
}

} // namespace
} // namespace nuvlo::platform
