#include "Platform/Network/HeaderFieldRule.h"

#include <algorithm>
#include <string>

#include "Platform/Network/NetworkError.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/SystemLog.h"

namespace nuvlo::net {

namespace {

// A name may carry whatever a caller put in it: only its leading token is shown, and not all of a long one.
constexpr std::size_t kShownNameLength = 64;

bool isTokenCharacter(unsigned char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

std::string shownName(std::string_view name)
{
    const auto tokenEnd = std::find_if_not(name.begin(), name.end(), [](char c) { return isTokenCharacter((unsigned char)c); });
    const auto shown = std::min(std::size_t(tokenEnd - name.begin()), kShownNameLength);
    return std::string(name.substr(0, shown)) + (shown < name.size() ? "…" : "");
}

[[noreturn]] void refuse(const std::string& reason)
{
    if (platform::hasEnvironment() && platform::environment().systemLog)
        platform::SystemLogger(platform::environment().systemLog, "com.nuvlo.client", "Network").error("Request refused: " + reason);
    throw NetworkError(NetworkFailure::invalidURL, reason);
}

} // namespace

bool isHeaderToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return isTokenCharacter((unsigned char)c); });
}

bool isHeaderValue(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = (unsigned char)c;
        return (byte < 0x20 && byte != '\t') || byte == 0x7f;
    });
}

void requireWritableField(std::string_view name, std::string_view value)
{
    if (!isHeaderToken(name))
        refuse("The header \"" + shownName(name) + "\" cannot be sent: its name is not a token.");
    if (!isHeaderValue(value))
        refuse("The header \"" + std::string(name) + "\" cannot be sent: its value holds a control character.");
}

void requireWritableFields(const HttpHeaders& headers)
{
    for (const auto& [name, value] : headers.fields())
        requireWritableField(name, value);
}

} // namespace nuvlo::net
