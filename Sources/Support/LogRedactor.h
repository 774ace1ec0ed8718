// The one redactor for every log line that echoes a body, a frame, a header or a URL query: the
// values of secret keys are masked, in JSON and in text that does not parse, and a long echo is cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvlo {

struct LogRedactor {
    static constexpr std::size_t echoLimit = 2048;
    static constexpr std::string_view mask = "<redacted>";

    // A body or frame as a log line shows it: secrets masked, and past `echoLimit` bytes cut
    // (on a character boundary) and marked "… (N bytes)" with the whole size.
    static std::string body(std::string_view text);

    // Text of any length with its secrets masked: "key=value", "key: value" and "\"key\": \"value\""
    // for secret keys, "Authorization:" up to the line end, and "Bearer" credentials.
    static std::string text(std::string_view text);

    // One header as "Name: value", the value masked when the header carries a secret.
    static std::string header(std::string_view name, std::string_view value);

    // A URL as a log line shows it: scheme, host (and port) and path, without the user
    // information, query or fragment, which carry tokens, codes and state values.
    static std::string url(std::string_view url);

    // "token", "access_token", "refresh_token", "host_token", "webview_token", "api_key", "apiKey",
    // "secret", "password", "private_key", "secret_key", "keys", "Authorization", cookies, and any name
    // ending in "_token" (also written in camelCase or with "-", so "X-Nuvlo-Token").
    static bool isSecretKey(std::string_view name);
};

} // namespace nuvlo
