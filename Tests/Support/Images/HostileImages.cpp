#include "Support/Images/HostileImages.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>
#include <libheif/heif.h>
#include <webp/encode.h>
#include <zlib.h>

namespace nuvlo::testing {

namespace {

using platform::Pixel;
using Kind = HostileImage::Kind;
using Size = std::pair<int, int>;

std::string fixture(const std::string& name)
{
    std::ifstream stream(std::filesystem::path(NUVLO_SOURCE_DIR) / "Tests/Platform/Images/Fixtures" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), {}};
}

std::string bigEndian32(std::uint32_t value)
{
    return {char(value >> 24), char(value >> 16 & 0xFF), char(value >> 8 & 0xFF), char(value & 0xFF)};
}

std::string littleEndian(std::uint32_t value, int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += char(value >> (8 * i) & 0xFF);
    return bytes;
}

void putBigEndian32(std::string& bytes, std::size_t at, std::uint32_t value) { bytes.replace(at, 4, bigEndian32(value)); }
void putLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value, int count)
{
    bytes.replace(at, std::size_t(count), littleEndian(value, count));
}

std::string deflated(std::string_view raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6) != Z_OK)
        throw std::runtime_error("deflate failed");
    out.resize(size);
    return out;
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    const auto body = type + data;
    return bigEndian32(std::uint32_t(data.size())) + body +
           bigEndian32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::string pngHeader(int width, int height, bool interlaced)
{
    return pngChunk("IHDR", bigEndian32(std::uint32_t(width)) + bigEndian32(std::uint32_t(height)) +
                                std::string("\x08\x06\x00\x00", 4) + char(interlaced ? 1 : 0));
}

const std::string pngSignature("\x89PNG\r\n\x1a\n", 8);

std::string pngAround(int width, int height, bool interlaced, const std::string& beforeData, const std::string& raw)
{
    return pngSignature + pngHeader(width, height, interlaced) + beforeData + pngChunk("IDAT", deflated(raw)) + pngChunk("IEND", "");
}

// A PNG of 2 × 2 whose every one of `count` text chunks inflates to `inflated` bytes.
std::string pngWithCompressedTexts(int count, std::size_t inflated)
{
    const auto text = pngChunk("zTXt", std::string("Comment\0\0", 9) + deflated(std::string(inflated, 'a')));
    std::string texts;
    for (int i = 0; i < count; ++i)
        texts += text;
    const auto pixels = gradientPixels(2, 2);
    std::string raw;
    for (int y = 0; y < 2; ++y)
        raw += '\0' + std::string(reinterpret_cast<const char*>(&pixels[std::size_t(y) * 2]), 2 * sizeof(Pixel));
    return pngAround(2, 2, false, texts, raw);
}

struct JPEGDestination {
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
};

std::string jpegOf(int width, int height, bool progressive)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    JPEGDestination out;
    jpeg_mem_dest(&info, &out.bytes, &out.size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(std::size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                row[std::size_t(x) * 3 + std::size_t(c)] = JSAMPLE((x * 37 + int(info.next_scanline) * 91 + c * 71) * 2654435761u >> 24);
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&info, &rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out.bytes), out.size);
    jpeg_destroy_compress(&info);
    std::free(out.bytes);
    return bytes;
}

// The JPEG cut in the middle of the entropy-coded data of its `scan`th scan (from its middle one
// when negative), then closed with its end marker.
std::string jpegCutInScanAndClosed(const std::string& jpeg, int scan)
{
    std::vector<std::size_t> scans;
    for (auto at = jpeg.find("\xFF\xDA"); at != std::string::npos; at = jpeg.find("\xFF\xDA", at + 2))
        scans.push_back(at);
    const auto start = scans.at(std::size_t(scan < 0 ? int(scans.size()) / 2 : scan));
    const auto dataStart = start + 2 + (std::size_t(std::uint8_t(jpeg[start + 2])) << 8 | std::uint8_t(jpeg[start + 3]));
    auto dataEnd = dataStart;
    while (dataEnd + 1 < jpeg.size() && !(std::uint8_t(jpeg[dataEnd]) == 0xFF && std::uint8_t(jpeg[dataEnd + 1]) != 0))
        ++dataEnd;
    auto cut = (dataStart + dataEnd) / 2;
    while (std::uint8_t(jpeg[cut - 1]) == 0xFF)
        --cut;
    return jpeg.substr(0, cut) + "\xFF\xD9";
}

// GIF: a screen of `width` × `height` with four colours, red, green, blue and white.
std::string gifScreen(int width, int height)
{
    return "GIF89a" + littleEndian(std::uint32_t(width), 2) + littleEndian(std::uint32_t(height), 2) +
           std::string("\xF1\x00\x00" "\xFF\x00\x00" "\x00\xFF\x00" "\x00\x00\xFF" "\xFF\xFF\xFF", 15);
}

std::string gifFrameHeader(int width, int height, bool interlaced = false)
{
    return std::string("\x2C\x00\x00\x00\x00", 5) + littleEndian(std::uint32_t(width), 2) + littleEndian(std::uint32_t(height), 2) +
           char(interlaced ? 0x40 : 0);
}

// Codes packed least significant bit first, each of its own width, as data blocks.
std::string gifDataBlocks(const std::vector<std::pair<int, int>>& codes)
{
    std::string packed;
    std::uint32_t bits = 0;
    int count = 0;
    for (const auto& [code, width] : codes) {
        bits |= std::uint32_t(code) << count;
        count += width;
        for (; count >= 8; count -= 8, bits >>= 8)
            packed += char(bits & 0xFF);
    }
    if (count > 0)
        packed += char(bits & 0xFF);
    std::string blocks;
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const auto block = packed.substr(at, 255);
        blocks += char(block.size()) + block;
    }
    return blocks + '\0';
}

// The LZW codes of colour indices as a GIF encoder may write them without compressing: each index
// a code of its own, the table cleared before its codes grow past `minimum` + 1 bits.
std::vector<std::pair<int, int>> literalCodes(const std::vector<int>& indices, int minimum)
{
    const int clear = 1 << minimum;
    std::vector<std::pair<int, int>> codes{{clear, minimum + 1}};
    int next = clear + 2;
    bool first = true;
    for (const int index : indices) {
        if (next >= (1 << (minimum + 1)) - 1) {
            codes.push_back({clear, minimum + 1});
            next = clear + 2;
            first = true;
        }
        codes.push_back({index, minimum + 1});
        if (!first)
            ++next;
        first = false;
    }
    codes.push_back({clear + 1, minimum + 1});
    return codes;
}

const std::vector<Pixel> gifColours{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// A GIF of `width` × `height` whose pixels cycle through its four colours, interlaced or not, and
// the pixels it shows.
std::pair<std::string, std::vector<Pixel>> gifOf(int width, int height, bool interlaced)
{
    std::vector<int> rows;
    for (int pass = 0, index = 0; pass < (interlaced ? 4 : 1); ++pass) {
        constexpr int starts[] = {0, 4, 2, 1};
        constexpr int steps[] = {8, 8, 4, 2};
        for (int y = interlaced ? starts[pass] : 0; y < height; y += interlaced ? steps[pass] : 1, ++index)
            rows.push_back(y);
    }
    std::vector<int> indices;
    std::vector<Pixel> shown(std::size_t(width * height));
    for (const int y : rows)
        for (int x = 0; x < width; ++x) {
            const int index = (x + 3 * y) % 4;
            indices.push_back(index);
            shown[std::size_t(y * width + x)] = gifColours[std::size_t(index)];
        }
    return {gifScreen(width, height) + gifFrameHeader(width, height, interlaced) + '\x02' +
                gifDataBlocks(literalCodes(indices, 2)) + ";",
            shown};
}

// `frames` frames of 2 × 2 red; the first is what shows.
std::string gifWithFrames(int frames)
{
    const auto frame = std::string("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8) + gifFrameHeader(2, 2) + '\x02' +
                       gifDataBlocks(literalCodes({0, 0, 0, 0}, 2));
    std::string bytes = gifScreen(2, 2);
    for (int i = 0; i < frames; ++i)
        bytes += frame;
    return bytes + ";";
}

// An uncompressed 8-bit grey TIFF whose one strip declares `declaredBytes` and holds as many, its
// directory right after them.
std::string greyTIFF(int width, int height, std::uint32_t declaredBytes)
{
    std::string pixels;
    for (std::uint32_t i = 0; i < declaredBytes; ++i)
        pixels += char(i * 7 & 0xFF);
    const auto entry = [](int tag, int type, std::uint32_t value) {
        return littleEndian(std::uint32_t(tag), 2) + littleEndian(std::uint32_t(type), 2) + littleEndian(1, 4) + littleEndian(value, 4);
    };
    const std::uint32_t directoryAt = 8 + std::uint32_t(pixels.size()) + (pixels.size() % 2);
    std::string bytes = std::string("II*\0", 4) + littleEndian(directoryAt, 4) + pixels + std::string(pixels.size() % 2, '\0');
    bytes += littleEndian(9, 2) + entry(256, 4, std::uint32_t(width)) + entry(257, 4, std::uint32_t(height)) + entry(258, 3, 8) +
             entry(259, 3, 1) + entry(262, 3, 1) + entry(273, 4, 8) + entry(277, 3, 1) + entry(278, 4, std::uint32_t(height)) +
             entry(279, 4, declaredBytes) + littleEndian(0, 4);
    return bytes;
}

std::vector<Pixel> greyPixels(int count)
{
    std::vector<Pixel> pixels;
    for (int i = 0; i < count; ++i)
        pixels.push_back({std::uint8_t(i * 7), std::uint8_t(i * 7), std::uint8_t(i * 7), 255});
    return pixels;
}

std::string webpOf(int width, int height, bool lossless)
{
    const auto pixels = gradientPixels(width, height);
    std::uint8_t* out = nullptr;
    const auto* rgba = reinterpret_cast<const std::uint8_t*>(pixels.data());
    const auto size = lossless ? WebPEncodeLosslessRGBA(rgba, width, height, width * 4, &out)
                               : WebPEncodeRGBA(rgba, width, height, width * 4, 90, &out);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    return bytes;
}

// A simple WebP cut to `percent` of its frame, its chunk's and the file's sizes mended to match.
std::string webpCutInFrame(const std::string& webp, int percent)
{
    auto keep = 20 + (webp.size() - 20) * std::size_t(percent) / 100;
    keep -= keep % 2;
    auto bytes = webp.substr(0, keep);
    putLittleEndian(bytes, 4, std::uint32_t(keep - 8), 4);
    putLittleEndian(bytes, 16, std::uint32_t(keep - 20), 4);
    return bytes;
}

std::string riffChunk(const std::string& type, const std::string& data)
{
    return type + littleEndian(std::uint32_t(data.size()), 4) + data + std::string(data.size() % 2, '\0');
}

// `frames` frames of the fixture's 2 × 2 picture at the top left of a canvas of `side` × `side`.
std::string animatedWebP(std::uint32_t side, int frames)
{
    const auto frame = fixture("two-by-two.webp").substr(12);
    const std::string canvas = std::string("\x02\x00\x00\x00", 4) + littleEndian(side - 1, 3) + littleEndian(side - 1, 3);
    const std::string placement("\x00\x00\x00\x00\x00\x00\x01\x00\x00\x01\x00\x00\x64\x00\x00\x00", 16);
    auto body = "WEBP" + riffChunk("VP8X", canvas) + riffChunk("ANIM", std::string(6, '\0'));
    for (int i = 0; i < frames; ++i)
        body += riffChunk("ANMF", placement + frame);
    return "RIFF" + littleEndian(std::uint32_t(body.size()), 4) + body;
}

heif_error appendTo(heif_context*, const void* data, std::size_t size, void* into)
{
    static_cast<std::string*>(into)->append(static_cast<const char*>(data), size);
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

std::string heifOf(int width, int height)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_image* image = nullptr;
    heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, width, height, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            plane[y * stride + x] = std::uint8_t(x + y);
    std::string bytes;
    if (encoder) {
        heif_context_encode_image(context, image, encoder, nullptr, nullptr);
        heif_writer writer{1, appendTo};
        heif_context_write(context, &writer, &bytes);
        heif_encoder_release(encoder);
    }
    heif_image_release(image);
    heif_context_free(context);
    return bytes;
}

// The HEIF with every spatial extent of its image declaring `width` × `height`.
std::string heifDeclaring(std::string heif, std::uint32_t width, std::uint32_t height)
{
    for (auto at = heif.find("ispe"); at != std::string::npos; at = heif.find("ispe", at + 4)) {
        putBigEndian32(heif, at + 8, width);
        putBigEndian32(heif, at + 12, height);
    }
    return heif;
}

// The HEIF with its media data box cut in half, its size mended.
std::string heifCutInData(const std::string& heif)
{
    const auto box = heif.find("mdat") - 4;
    const auto size = std::size_t(std::uint8_t(heif[box])) << 24 | std::size_t(std::uint8_t(heif[box + 1])) << 16 |
                      std::size_t(std::uint8_t(heif[box + 2])) << 8 | std::uint8_t(heif[box + 3]);
    auto bytes = heif.substr(0, box + 8 + (size - 8) / 2);
    putBigEndian32(bytes, box, std::uint32_t(bytes.size() - box));
    return bytes;
}

std::string isoBox(const std::string& type, const std::string& payload)
{
    return bigEndian32(std::uint32_t(8 + payload.size())) + type + payload;
}

std::string isoFullBox(const std::string& type, int version, const std::string& payload)
{
    return isoBox(type, std::string(1, char(version)) + std::string(3, '\0') + payload);
}

std::string bigEndian16(std::uint32_t value) { return {char(value >> 8 & 0xFF), char(value & 0xFF)}; }

// A HEIF whose primary item is a grid of `rows` × `columns` places, each the encoded image's one
// tile, making an image of `width` × `height`.
std::string heifGrid(const std::string& heif, int rows, int columns, std::uint32_t width, std::uint32_t height)
{
    const auto configAt = heif.find("hvcC") - 4;
    const auto config = heif.substr(configAt, (std::size_t(std::uint8_t(heif[configAt + 2])) << 8) | std::uint8_t(heif[configAt + 3]));
    const auto mdatAt = heif.find("mdat") - 4;
    const auto mdatSize = std::size_t(std::uint8_t(heif[mdatAt])) << 24 | std::size_t(std::uint8_t(heif[mdatAt + 1])) << 16 |
                          std::size_t(std::uint8_t(heif[mdatAt + 2])) << 8 | std::uint8_t(heif[mdatAt + 3]);
    const auto tile = heif.substr(mdatAt + 8, mdatSize - 8);
    const auto ispeAt = heif.find("ispe") + 8;
    const auto tileExtent = heif.substr(ispeAt, 8);
    const auto ftyp = isoBox("ftyp", std::string("heic\0\0\0\0mif1heic", 16));
    const auto metaWith = [&](std::uint32_t tileOffset) {
        std::string references = bigEndian16(2) + bigEndian16(std::uint32_t(rows * columns));
        for (int i = 0; i < rows * columns; ++i)
            references += bigEndian16(1);
        const std::string gridData = std::string("\0\0", 2) + char(rows - 1) + char(columns - 1) + bigEndian16(width) + bigEndian16(height);
        const auto location = [](std::uint32_t item, int construction, std::uint32_t offset, std::uint32_t length) {
            return bigEndian16(item) + bigEndian16(std::uint32_t(construction)) + bigEndian16(0) + bigEndian16(1) + bigEndian32(offset) +
                   bigEndian32(length);
        };
        const auto entry = [](std::uint32_t item, const std::string& type) {
            return isoFullBox("infe", 2, bigEndian16(item) + bigEndian16(0) + type + std::string(1, '\0'));
        };
        return isoFullBox(
            "meta", 0,
            isoFullBox("hdlr", 0, std::string(4, '\0') + "pict" + std::string(13, '\0')) + isoFullBox("pitm", 0, bigEndian16(2)) +
                isoFullBox("iloc", 1, std::string("\x44\x00", 2) + bigEndian16(2) + location(1, 0, tileOffset, std::uint32_t(tile.size())) +
                                          location(2, 1, 0, std::uint32_t(gridData.size()))) +
                isoFullBox("iinf", 0, bigEndian16(2) + entry(1, "hvc1") + entry(2, "grid")) + isoFullBox("iref", 0, isoBox("dimg", references)) +
                isoBox("idat", gridData) +
                isoBox("iprp", isoBox("ipco", config + isoFullBox("ispe", 0, tileExtent) +
                                                  isoFullBox("ispe", 0, bigEndian32(width) + bigEndian32(height))) +
                                   isoFullBox("ipma", 0, bigEndian32(2) + bigEndian16(1) + std::string("\x02\x81\x02", 3) + bigEndian16(2) +
                                                             std::string("\x01\x03", 2))));
    };
    const auto tileOffset = std::uint32_t(ftyp.size() + metaWith(0).size() + 8);
    return ftyp + metaWith(tileOffset) + isoBox("mdat", tile);
}

std::string bmpDeclaringSize(std::string bmp, std::uint32_t width, std::uint32_t height)
{
    putLittleEndian(bmp, 18, width, 4);
    putLittleEndian(bmp, 22, height, 4);
    return bmp;
}

// A BMP of 66 bytes whose information header declares its own length as `length`.
std::string bmpDeclaringHeaderLength(std::uint32_t length)
{
    std::string bytes(66, '\0');
    bytes.replace(0, 2, "BM");
    putLittleEndian(bytes, 2, 66, 4);
    putLittleEndian(bytes, 10, 54, 4);
    putLittleEndian(bytes, 14, length, 4);
    putLittleEndian(bytes, 18, 2, 4);
    putLittleEndian(bytes, 22, 2, 4);
    putLittleEndian(bytes, 26, 1, 2);
    putLittleEndian(bytes, 28, 24, 2);
    return bytes;
}

// The JPEG with its frame header declaring `width` × `height`.
std::string jpegDeclaring(std::string jpeg, std::uint16_t width, std::uint16_t height)
{
    const auto frame = jpeg.find("\xFF\xC0");
    jpeg.replace(frame + 5, 4, bigEndian16(height) + bigEndian16(width));
    return jpeg;
}

// The simple lossy WebP with its frame declaring `width` × `height`.
std::string webpDeclaring(std::string webp, std::uint16_t width, std::uint16_t height)
{
    const auto start = webp.find("\x9d\x01\x2a");
    putLittleEndian(webp, start + 3, width, 2);
    putLittleEndian(webp, start + 5, height, 2);
    return webp;
}

} // namespace

std::vector<Pixel> gradientPixels(int width, int height)
{
    std::vector<Pixel> pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back({std::uint8_t(x * 5), std::uint8_t(y * 3), std::uint8_t((x ^ y) * 7), 255});
    return pixels;
}

std::string pngOf(int width, int height, const std::vector<Pixel>& pixels, bool interlaced, int passes, int rows)
{
    struct Pass {
        int x, y, dx, dy;
    };
    const std::vector<Pass> adam7{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const std::vector<Pass> plain{{0, 0, 1, 1}};
    std::string raw;
    int rowsWritten = 0;
    const auto& layout = interlaced ? adam7 : plain;
    for (int pass = 0; pass < std::min<int>(passes, int(layout.size())); ++pass) {
        const auto& p = layout[std::size_t(pass)];
        if (p.x >= width)
            continue;
        for (int y = p.y; y < height && (rows < 0 || rowsWritten < rows); y += p.dy, ++rowsWritten) {
            raw += '\0';
            for (int x = p.x; x < width; x += p.dx)
                raw.append(reinterpret_cast<const char*>(&pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]), sizeof(Pixel));
        }
    }
    return pngAround(width, height, interlaced, "", raw);
}

std::vector<HostileImage> hostileImages()
{
    const auto pixels = gradientPixels(64, 48);
    const auto baseline = jpegOf(64, 48, false);
    const auto progressive = jpegOf(64, 48, true);
    const auto [gif, gifShown] = gifOf(13, 11, false);
    const auto [interlacedGIF, interlacedGIFShown] = gifOf(13, 11, true);
    const auto lossy = webpOf(64, 48, false);
    const auto lossless = webpOf(64, 48, true);
    const auto heif = heifOf(64, 48);
    const auto wholeGIFHead = gifScreen(2, 2) + gifFrameHeader(2, 2) + '\x02';
    const std::vector<Pixel> red(4, gifColours[0]);
    std::vector<HostileImage> images{
        {"PNG interlaced", "png", pngOf(64, 48, pixels, true), Kind::whole, Size{64, 48}, pixels},
        {"PNG interlaced holding only its first pass", "png", pngOf(64, 48, pixels, true, 1), Kind::cutInPixels},
        {"PNG interlaced missing its last pass", "png", pngOf(64, 48, pixels, true, 6), Kind::cutInPixels},
        {"PNG holding half its rows", "png", pngOf(256, 256, gradientPixels(256, 256), false, 7, 128), Kind::cutInPixels},
        {"PNG of 2 × 2 with 300 compressed texts", "png", pngWithCompressedTexts(300, 7'500'000), Kind::whole, Size{2, 2},
         gradientPixels(2, 2)},
        {"PNG behind a GIF's name", "gif", pngOf(64, 48, pixels), Kind::whole, Size{64, 48}, pixels},
        {"text behind a PNG's name", "png", "This is no image at all.", Kind::refusedByHeader},
        {"PNG declaring 16384 × 16384", "png", pngAround(16384, 16384, false, "", std::string(5, '\0')), Kind::refusedByHeader},
        {"JPEG behind a PNG's name", "png", baseline, Kind::whole, Size{64, 48}},
        {"JPEG declaring 20000 × 20000", "jpg", jpegDeclaring(baseline, 20000, 20000), Kind::refusedByHeader},
        {"JPEG baseline", "jpg", baseline, Kind::whole, Size{64, 48}},
        {"JPEG progressive", "jpeg", progressive, Kind::whole, Size{64, 48}},
        {"JPEG baseline cut in its scan and closed", "jpg", jpegCutInScanAndClosed(baseline, 0), Kind::cutInPixels},
        {"JPEG progressive cut in its first scan and closed", "jpg", jpegCutInScanAndClosed(progressive, 0), Kind::cutInPixels},
        {"JPEG progressive cut in a later scan and closed", "jpg", jpegCutInScanAndClosed(progressive, -1), Kind::cutInPixels},
        {"GIF", "gif", gif, Kind::whole, Size{13, 11}, gifShown},
        {"GIF interlaced", "gif", interlacedGIF, Kind::whole, Size{13, 11}, interlacedGIFShown},
        {"GIF whose codes end after one of four pixels", "gif", wholeGIFHead + gifDataBlocks({{4, 3}, {0, 3}, {5, 3}}) + ";",
         Kind::cutInPixels},
        {"GIF whose data ends after one of four pixels", "gif", wholeGIFHead + gifDataBlocks({{4, 3}, {0, 3}}) + ";", Kind::cutInPixels},
        {"GIF holding an undefined code", "gif", wholeGIFHead + gifDataBlocks({{4, 3}, {0, 3}, {7, 3}, {5, 3}}) + ";", Kind::cutInPixels},
        {"GIF of a 1 × 1 screen with a frame of 23170 × 23170", "gif",
         gifScreen(1, 1) + gifFrameHeader(23170, 23170) + '\x02' + gifDataBlocks({{4, 3}, {0, 3}, {0, 3}, {0, 3}}) + ";",
         Kind::refusedByHeader},
        {"GIF of 30000 frames", "gif", gifWithFrames(30'000), Kind::whole, Size{2, 2}, red},
        {"GIF of a 65535 × 65535 screen", "gif", gifScreen(65535, 65535) + gifFrameHeader(2, 2) + '\x02' +
                                                     gifDataBlocks(literalCodes({0, 0, 0, 0}, 2)) + ";",
         Kind::refusedByHeader},
        {"TIFF", "tiff", greyTIFF(16, 8, 128), Kind::whole, Size{16, 8}, greyPixels(128)},
        {"TIFF whose strip declares half its rows", "tiff", greyTIFF(16, 8, 64), Kind::refusedByHeader},
        {"TIFF declaring 65535 × 65535", "tiff", greyTIFF(65535, 65535, 64), Kind::refusedByHeader},
        {"WebP lossy", "webp", lossy, Kind::whole, Size{64, 48}},
        {"WebP lossless", "webp", lossless, Kind::whole, Size{64, 48}, pixels},
        {"WebP lossy cut in its frame, its sizes mended", "webp", webpCutInFrame(lossy, 60), Kind::cutInPixels},
        {"WebP lossless cut in its frame, its sizes mended", "webp", webpCutInFrame(lossless, 60), Kind::cutInPixels},
        {"WebP declaring 16383 × 16383", "webp", webpDeclaring(lossy, 16383, 16383), Kind::refusedByHeader},
        {"WebP of 150 frames on a canvas of 1024 × 1024", "webp", animatedWebP(1024, 150), Kind::whole, Size{1024, 1024}},
        {"WebP of 2 frames on a canvas of 8192 × 8192", "webp", animatedWebP(8192, 2), Kind::refusedByHeader},
        {"BMP", "bmp", fixture("two-by-two.bmp"), Kind::whole, Size{2, 2}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}},
        {"BMP declaring 8000 × 8000 over its 2 × 2 pixels", "bmp", bmpDeclaringSize(fixture("two-by-two.bmp"), 8000, 8000), Kind::refusedByHeader},
        {"BMP whose header declares its own length as 0x7FFFFFF0", "bmp", bmpDeclaringHeaderLength(0x7FFFFFF0), Kind::refusedByHeader},
    };
    if (!heif.empty()) {
        images.push_back({"HEIF", "heic", heif, Kind::whole, Size{64, 48}});
        images.push_back({"HEIF cut in its data, its size mended", "heic", heifCutInData(heif), Kind::cutInPixels});
        images.push_back({"HEIF declaring 10000 × 10000", "heic", heifDeclaring(heif, 10000, 10000), Kind::refusedByHeader});
        images.push_back({"HEIF grid of 2 × 2 tiles", "heic", heifGrid(heif, 2, 2, 128, 96), Kind::whole, Size{128, 96}});
        images.push_back({"HEIF grid whose one tile fills a sixteenth", "heic", heifGrid(heif, 1, 1, 256, 192), Kind::cutInPixels});
        images.push_back({"HEIF grid declaring 10000 × 10000 over small tiles", "heic", heifGrid(heif, 2, 2, 10000, 10000),
                          Kind::refusedByHeader});
    }
    return images;
}

} // namespace nuvlo::testing
