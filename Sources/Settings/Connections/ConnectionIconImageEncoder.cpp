#include "Settings/Connections/ConnectionIconImageEncoder.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "Platform/Bitmap.h"
#include "Platform/ContentTypes.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/Base64.h"

namespace nuvlo {

namespace {

using IconError = ConnectionIconImageEncoder::EncodingError;

} // namespace

const std::vector<std::string>& ConnectionIconImageEncoder::selectableTypes()
{
    using Types = platform::ContentTypes;
    static const std::vector<std::string> types{Types::png, Types::jpeg, Types::gif, Types::tiff,
                                                Types::bmp, Types::heic, Types::webp};
    return types;
}

std::string_view ConnectionIconImageEncoder::message(EncodingError error)
{
    switch (error) {
    case EncodingError::unreadable:
        return "Nuvlo could not read that file as an image. Choose a PNG, JPEG, GIF, TIFF, HEIC or WebP image.";
    case EncodingError::fileTooLarge: return "That file is too large to use as an icon. Choose an image under 50 MB.";
    case EncodingError::tooDetailed:
        return "Nuvlo could not shrink that image small enough to use as an icon. Choose a simpler image.";
    }
    return {};
}

ConnectionIconImageEncoder::Result ConnectionIconImageEncoder::dataURL(const std::filesystem::path& file)
{
    auto contents = platform::environment().fileSystem->readRegularFile(file, largestFileBytes);
    if (!contents) {
        const bool tooLarge = contents.error().code == std::make_error_code(std::errc::file_too_large);
        return tooLarge ? IconError::fileTooLarge : IconError::unreadable;
    }
    const auto image = platform::Image::fromData(std::move(contents.value().bytes));
    // Decoded once at the largest candidate; a smaller one is scaled from that.
    const auto decoded = image ? platform::Bitmap::decodeUpright(*image, candidateSizes.front()) : std::nullopt;
    if (!decoded)
        return IconError::unreadable;
    std::vector<int> tried;
    for (const int candidate : candidateSizes) {
        const int target = std::min(std::max(decoded->width(), decoded->height()), candidate);
        if (std::find(tried.begin(), tried.end(), target) != tried.end())
            continue;
        tried.push_back(target);
        const auto icon = decoded->scaledWithin(target);
        const auto png = icon ? icon->pngImage() : std::nullopt;
        if (!png)
            return IconError::unreadable;
        if (png->data.size() <= largestPNGBytes)
            return "data:image/png;base64," + base64Encoded(png->data);
    }
    return IconError::tooDetailed;
}

} // namespace nuvlo
