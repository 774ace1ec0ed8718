// An icon as pages show it inline: redrawn at a square size in pixels, written as PNG and put in
// a "data:image/png;base64," URL.
#pragma once

#include <optional>
#include <string>

#include "Platform/Image.h"

namespace nuvlo {

// None when the image cannot be decoded or written again.
std::optional<std::string> pngDataURL(const platform::Image& image, int pixels);

} // namespace nuvlo
