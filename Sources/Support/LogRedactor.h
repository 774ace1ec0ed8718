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

    // A body or frame as a log line shows it: secrets masked (read as JSON, or in the text form
    // when it does not parse or is long), then past `echoLimit` bytes cut (on a character
    // boundary) and marked "… (N bytes)" with the whole size.
    static std::string body(std::string_view text);

    // Text of any length with its secrets masked: the whole value of a secret key after "key=",
    // "key:" or "\"key\":", whether a string, a number, an object or an array, also where the key
    // stands inside a JSON string ("\\\"key\\\":", at any depth of encoding), and to the end when
    // the value's end is not in the text; "Authorization:" and "Cookie:" up to the line end,
    // "Bearer" credentials, an OAuth callback's "code" and "state" in a query or as a record, and
    // the "value" and "key" of a text that holds a provider's key record (even one cut short).
    static std::string text(std::string_view text);

    // One header as "Name: value", the value masked when the header carries a secret.
    static std::string header(std::string_view name, std::string_view value);

    // A URL as a log line shows it: scheme, host (and port) and path, without the user
    // information, query or fragment, which carry tokens, codes and state values.
    static std::string url(std::string_view url);

    // Names by family, in any spelling (snake_case, camelCase, "-"): a word "token" (not "tokens",
    // nor "token_count" and the like), "secret", "password" (so "confirmPassword"), "api_key",
    // "private_key", "authorization", "cookie", "device_code", and the name "keys". A list such as
    // "api_keys" is no secret itself: the key records in it are.
    static bool isSecretKey(std::string_view name);
};

} // namespace nuvlo
