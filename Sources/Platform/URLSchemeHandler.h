// A web view's own URL schemes: a handler registered for a scheme answers each request of its
// pages for that scheme with a response or a URL-loading error. Main thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

namespace nuvlo::platform {

struct URLSchemeRequest {
    // None when the request has no URL.
    std::optional<std::string> url;
    std::string method = "GET";
    // As the page sent them; names keep their spelling.
    std::map<std::string, std::string> headers;

    // The value of the header named `name` in any letter case; none when absent.
    std::optional<std::string> header(const std::string& name) const;
};

struct URLSchemeResponse {
    int status = 200;
    std::string httpVersion = "HTTP/1.1";
    std::map<std::string, std::string> headers;
    std::string body;
    bool operator==(const URLSchemeResponse&) const = default;
};

// The URL-loading errors a handler fails a request with.
enum class URLLoadingError { badURL, fileDoesNotExist, cannotParseResponse };

using URLSchemeResult = std::variant<URLSchemeResponse, URLLoadingError>;

class URLSchemeHandler {
public:
    virtual ~URLSchemeHandler() = default;
    // Answers the request completely before returning.
    virtual URLSchemeResult start(const URLSchemeRequest& request) = 0;
};

} // namespace nuvlo::platform
