// Whether encoded bytes hold their image whole, as the format frames it. GdkPixbuf's progressive
// decoders report success for an image cut anywhere after its header and fill the rest, so a
// cut image is told by its own framing before it is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "Platform/Image.h"

namespace nuvlo::platform {

// PNG: an IEND chunk after whole chunks. JPEG: the end-of-image marker after whole segments and
// scans. BMP: a header of one of the format's own lengths, and the pixel data it declares. WebP:
// the RIFF size it declares. HEIF: whole top-level boxes. GIF and TIFF are framed by their data
// itself, which their decoders read.
bool isWholeImage(const Image& image);

struct DeclaredSize {
    std::uint64_t width;
    std::uint64_t height;
};

// The size a BMP's header declares; nothing when the header is cut or of no length the format has.
std::optional<DeclaredSize> declaredBMPSize(std::string_view bytes);

} // namespace nuvlo::platform
