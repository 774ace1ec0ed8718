#include "Support/Base64.h"

#include <sodium/utils.h>

namespace nuvlo {

std::string base64Encoded(std::string_view bytes)
{
    std::string encoded(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    // The length counts the terminating zero.
    encoded.pop_back();
    return encoded;
}

std::optional<std::string> base64Decoded(std::string_view text)
{
    std::string decoded(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // No characters ignored, padding required, and the whole text consumed.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != text.data() + text.size())
        return std::nullopt;
    decoded.resize(length);
    return decoded;
}

} // namespace nuvlo
