// Text put into a backend URL: an identifier never changes the path it is put in ("/", "?", "#",
// "%" escaped; "." and ".." refused), and a query value keeps "+", "&", "=" and "#". Identifiers
// the backend issues (letters, digits, "-", "_", ".", ":", "@") pass unchanged.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace nuvlo {

struct URLEncoding {
    // One path segment. An empty identifier, "." or ".." throws APIError::invalidURL.
    static std::string pathSegment(std::string_view identifier);
    // Whether pathSegment takes the identifier.
    static bool isPathSegment(std::string_view identifier);
    // A model id such as "mlx-community/Qwen3-8B": "/"-separated pieces, each one segment; an
    // empty, "." or ".." piece throws APIError::invalidURL.
    static std::string modelPath(std::string_view modelID);
    // A query name or value: everything but letters, digits and "-._~" escaped, so "C++" arrives as
    // "C++", not as "C  ".
    static std::string queryValue(std::string_view value);
    // A file path as a query value: escaped as queryValue, but "/" kept, so the path stays legible.
    static std::string queryPath(std::string_view path);
    // "?name=value&…" with names and values encoded; empty for no pairs.
    static std::string query(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);
};

} // namespace nuvlo
