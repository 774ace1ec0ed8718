#include "Platform/Image.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace nuvlo::platform {

namespace {

bool isWebP(std::string_view data) { return data.size() >= 12 && data.starts_with("RIFF") && data.substr(8, 4) == "WEBP"; }

// An ISO media file whose major brand is one of HEIF's still-image brands.
bool isHEIC(std::string_view data)
{
    static constexpr std::array<std::string_view, 6> brands{"heic", "heix", "heim", "heis", "mif1", "msf1"};
    if (data.size() < 12 || data.substr(4, 4) != "ftyp")
        return false;
    const auto brand = data.substr(8, 4);
    return std::find(brands.begin(), brands.end(), brand) != brands.end();
}

} // namespace

std::optional<Image> Image::fromData(std::string data)
{
    using namespace std::string_view_literals;
    static constexpr std::array<std::pair<std::string_view, ImageFormat>, 7> signatures{{
        {"\x89PNG\r\n\x1a\n"sv, ImageFormat::png},
        {"II*\0"sv, ImageFormat::tiff},
        {"MM\0*"sv, ImageFormat::tiff},
        {"\xFF\xD8\xFF"sv, ImageFormat::jpeg},
        {"GIF87a"sv, ImageFormat::gif},
        {"GIF89a"sv, ImageFormat::gif},
        {"BM"sv, ImageFormat::bmp},
    }};
    if (isWebP(data))
        return Image{ImageFormat::webp, std::move(data)};
    if (isHEIC(data))
        return Image{ImageFormat::heic, std::move(data)};
    for (const auto& [signature, format] : signatures)
        if (std::string_view(data).starts_with(signature))
            return Image{format, std::move(data)};
    return std::nullopt;
}

} // namespace nuvlo::platform
