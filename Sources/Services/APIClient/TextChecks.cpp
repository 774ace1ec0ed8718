#include "Services/APIClient/TextChecks.h"

namespace nuvlo {

bool isValidUTF8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > bytes.size())
            return false;
        char32_t value = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next >> 6) != 2)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string utf8OrPlaceholder(std::string_view bytes, std::string_view placeholder)
{
    return std::string(isValidUTF8(bytes) ? bytes : placeholder);
}

std::filesystem::path userApplicationSupportDirectory(const std::filesystem::path& home)
{
    return home / "Library" / "Application Support";
}

} // namespace nuvlo
