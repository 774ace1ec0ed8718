#include "Services/Auth/BearerCredential.h"

#include <algorithm>

namespace nuvlo {

namespace {

bool isCredentialCharacter(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/';
}

} // namespace

bool isBearerCredential(std::string_view token)
{
    if (token.size() > maxBearerCredentialLength)
        return false;
    const auto padding = token.find_last_not_of('=');
    if (padding == std::string_view::npos)
        return false;
    const auto body = token.substr(0, padding + 1);
    return std::all_of(body.begin(), body.end(), isCredentialCharacter);
}

} // namespace nuvlo
