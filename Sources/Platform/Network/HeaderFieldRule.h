// What the request writer lets onto the wire as a header field: a name that is a token and a value
// without a control character but HTAB, so that no value from outside writes a line of its own.
#pragma once

#include <string_view>

#include "Platform/Network/HttpHeaders.h"

namespace nuvlo::net {

// One or more of the characters a header name may hold: letters, digits and !#$%&'*+-.^_`|~.
bool isHeaderToken(std::string_view text);
// No byte below 0x20 but HTAB, and no DEL; bytes from 0x80 are the value's own.
bool isHeaderValue(std::string_view text);

// Throws NetworkError(invalidURL) for the first field that breaks the rule, after a log line that
// names the header but never shows its value (nor more of a name than its leading token).
void requireWritableField(std::string_view name, std::string_view value);
void requireWritableFields(const HttpHeaders& headers);

} // namespace nuvlo::net
