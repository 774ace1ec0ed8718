// Whether encoded bytes hold their image whole, as the format frames it. GdkPixbuf's progressive
// decoders report success for an image cut anywhere after its header and fill the rest, so a
// cut image is told by its own framing before it is decoded.
#pragma once

#include "Platform/Image.h"

namespace nuvlo::platform {

// PNG: an IEND chunk after whole chunks. JPEG: the end-of-image marker after whole segments and
// scans. BMP: the pixel data its header declares. WebP: the RIFF size it declares. HEIF: whole
// top-level boxes. GIF and TIFF are read whole by their decoders, which refuse a cut image.
bool isWholeImage(const Image& image);

} // namespace nuvlo::platform
