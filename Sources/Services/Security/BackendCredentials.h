// The two tokens the backend hands the client in its credentials file. Both are secrets:
// nothing prints, logs or stores them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvlo {

struct BackendCredentials {
    std::string hostToken;
    std::string webviewToken;

    // The file's bytes: {"version": 1, "host_token": <64 lowercase hex>, "webview_token": <same form, different>}.
    static std::optional<BackendCredentials> parse(std::string_view data);
};

} // namespace nuvlo
