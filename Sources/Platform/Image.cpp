#include "Platform/Image.h"

#include <array>
#include <string_view>

namespace nuvlo::platform {

std::optional<Image> Image::fromData(std::string data)
{
    using namespace std::string_view_literals;
    static constexpr std::array<std::pair<std::string_view, ImageFormat>, 4> signatures{{
        {"\x89PNG\r\n\x1a\n"sv, ImageFormat::png},
        {"II*\0"sv, ImageFormat::tiff},
        {"MM\0*"sv, ImageFormat::tiff},
        {"\xFF\xD8\xFF"sv, ImageFormat::jpeg},
    }};
    for (const auto& [signature, format] : signatures)
        if (std::string_view(data).starts_with(signature))
            return Image{format, std::move(data)};
    return std::nullopt;
}

} // namespace nuvlo::platform
