// libheif reads a file's boxes without decoding: the primary image's declared size is measured
// before any tile is decoded, and libheif refuses an image beyond its own size limit, a box beyond
// the file's end, or a tile its codec cannot decode. A grid is pasted from its tiles whether or not
// they cover it, so its layout is read here first: its own size within the budget, and tiles that
// fill it; an image composed in any other way is refused. libheif is loaded when the first HEIF is decoded, since it brings its video codecs.
#include <cstring>
#include <memory>

#include <libheif/heif.h>

#include "Platform/ImageDecoding/HEIFItems.h"
#include "Platform/ImageDecoding/ImageDecoders.h"
#include "Platform/SharedLibrary.h"

namespace nuvlo::platform::decoding {

namespace {

struct HEIFLibrary {
    SharedLibrary library{"libheif.so.1"};
    decltype(&heif_context_alloc) contextAlloc = library.find("heif_context_alloc");
    decltype(&heif_context_free) contextFree = library.find("heif_context_free");
    decltype(&heif_context_set_maximum_image_size_limit) limitSize = library.find("heif_context_set_maximum_image_size_limit");
    decltype(&heif_context_read_from_memory_without_copy) read = library.find("heif_context_read_from_memory_without_copy");
    decltype(&heif_context_get_primary_image_handle) primary = library.find("heif_context_get_primary_image_handle");
    decltype(&heif_image_handle_get_width) handleWidth = library.find("heif_image_handle_get_width");
    decltype(&heif_image_handle_get_height) handleHeight = library.find("heif_image_handle_get_height");
    decltype(&heif_image_handle_release) handleRelease = library.find("heif_image_handle_release");
    decltype(&heif_decode_image) decode = library.find("heif_decode_image");
    decltype(&heif_image_get_width) imageWidth = library.find("heif_image_get_width");
    decltype(&heif_image_get_height) imageHeight = library.find("heif_image_get_height");
    decltype(&heif_image_get_plane_readonly) plane = library.find("heif_image_get_plane_readonly");
    decltype(&heif_image_release) imageRelease = library.find("heif_image_release");
};

const HEIFLibrary& heif() { return loadedFunctions<HEIFLibrary>("HEIF images cannot be decoded"); }

struct ContextFree {
    void operator()(heif_context* context) const { heif().contextFree(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif().handleRelease(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif().imageRelease(image); }
};

// The longest side libheif itself accepts for any image of the file, tiles included.
constexpr int maximumHEIFSide = 65'535;

// Tiles of one size, row by row, as many as the grid has places, that reach its right and its
// bottom edge.
bool tilesCover(const HEIFGrid& grid)
{
    if (!fitsPixelBudget(grid.width, grid.height) || grid.tiles.empty() ||
        grid.tiles.size() != std::size_t(grid.rows) * grid.columns)
        return false;
    const auto& size = grid.tiles.front();
    for (const auto& tile : grid.tiles)
        if (!tile || tile != size)
            return false;
    return std::uint64_t(size->first) * grid.columns >= grid.width && std::uint64_t(size->second) * grid.rows >= grid.height;
}

// A coded image, or a grid of them that it covers. An overlay or a derived image is composed by
// libheif on a canvas of its own declaring, which nothing here measures, so it is refused.
bool isDecodedHere(const HEIFPrimaryItem& item)
{
    if (item.type == "grid")
        return item.grid && tilesCover(*item.grid);
    return item.type == "hvc1" || item.type == "av01";
}

bool copyPixels(const heif_image* image, Decoded& decoded)
{
    const auto& lib = heif();
    if (lib.imageWidth(image, heif_channel_interleaved) != decoded.width ||
        lib.imageHeight(image, heif_channel_interleaved) != decoded.height)
        return false;
    int stride = 0;
    const std::uint8_t* rows = lib.plane(image, heif_channel_interleaved, &stride);
    if (!rows || stride < decoded.width * int(sizeof(Pixel)))
        return false;
    for (int y = 0; y < decoded.height; ++y)
        std::memcpy(&decoded.pixels[std::size_t(y) * std::size_t(decoded.width)], rows + std::ptrdiff_t(y) * stride,
                    std::size_t(decoded.width) * sizeof(Pixel));
    return true;
}

} // namespace

std::optional<Decoded> decodeHEIF(std::string_view bytes, const Request& request)
{
    const auto& lib = heif();
    std::unique_ptr<heif_context, ContextFree> context(lib.contextAlloc());
    if (!context)
        return std::nullopt;
    lib.limitSize(context.get(), maximumHEIFSide);
    if (lib.read(context.get(), bytes.data(), bytes.size(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* primary = nullptr;
    if (lib.primary(context.get(), &primary).code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);
    const auto item = primaryItemOf(bytes);
    if (!item || !isDecodedHere(*item))
        return std::nullopt;
    auto decoded = canvas(std::uint64_t(std::max(0, lib.handleWidth(primary))), std::uint64_t(std::max(0, lib.handleHeight(primary))), request);
    if (!decoded || request.headerOnly)
        return decoded;
    heif_image* image = nullptr;
    if (lib.decode(primary, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code != heif_error_Ok)
        return std::nullopt;
    std::unique_ptr<heif_image, ImageRelease> release(image);
    if (!copyPixels(image, *decoded))
        return std::nullopt;
    return decoded;
}

} // namespace nuvlo::platform::decoding
