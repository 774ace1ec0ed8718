#include "Support/Base64.h"

#include <glib.h>

#include <memory>

namespace nuvlo {

namespace {

bool isBase64AlphabetCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// glib decodes leniently, skipping what it does not know; the text is checked first.
bool isStrictBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return false;
    const auto padding = text.ends_with("==") ? 2u : text.ends_with("=") ? 1u : 0u;
    for (std::size_t i = 0; i < text.size() - padding; ++i)
        if (!isBase64AlphabetCharacter(text[i]))
            return false;
    return true;
}

} // namespace

std::string base64Encoded(std::string_view bytes)
{
    const std::unique_ptr<gchar, decltype(&g_free)> encoded(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), &g_free);
    return encoded ? std::string(encoded.get()) : std::string();
}

std::optional<std::string> base64Decoded(std::string_view text)
{
    if (!isStrictBase64(text))
        return std::nullopt;
    if (text.empty())
        return std::string();
    const std::string terminated(text);
    gsize length = 0;
    const std::unique_ptr<guchar, decltype(&g_free)> decoded(g_base64_decode(terminated.c_str(), &length), &g_free);
    return std::string(reinterpret_cast<const char*>(decoded.get()), length);
}

} // namespace nuvlo
