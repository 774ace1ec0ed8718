#include "Support/IconDataURL.h"

#include "Platform/Bitmap.h"
#include "Support/Base64.h"

namespace nuvlo {

std::optional<std::string> pngDataURL(const platform::Image& image, int pixels)
{
    const auto decoded = platform::Bitmap::decode(image);
    if (!decoded)
        return std::nullopt;
    const auto redrawn = decoded->scaled(pixels, pixels);
    const auto png = redrawn ? redrawn->pngImage() : std::nullopt;
    if (!png)
        return std::nullopt;
    return "data:image/png;base64," + base64Encoded(png->data);
}

} // namespace nuvlo
