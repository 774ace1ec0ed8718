#include "Support/WebView/FileURL.h"

#include <filesystem>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "Platform/FileSystem.h"

namespace nuvlo {

namespace {

std::optional<boost::urls::url> normalizedFileURL(std::string_view text)
{
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed || boost::algorithm::to_lower_copy(std::string(parsed->scheme())) != "file")
        return std::nullopt;
    const std::string host = boost::algorithm::to_lower_copy(std::string(parsed->encoded_host()));
    if (!host.empty() && host != "localhost")
        return std::nullopt;
    boost::urls::url url(*parsed);
    // Decodes unreserved characters (so "%2E%2E" is "..") and then removes dot segments.
    url.normalize();
    return url;
}

} // namespace

std::optional<std::string> FileURL::path(std::string_view text)
{
    auto url = normalizedFileURL(text);
    if (!url)
        return std::nullopt;
    // Decoded afresh: after normalize() Boost.URL 1.81 still counts the decoded size the path had
    // before its dot segments went, and pads the decoded path with NULs.
    auto path = boost::urls::pct_string_view(std::string_view(url->encoded_path())).decode();
    // A relative form ("file:notes.txt", "file:../x") would be read against the working folder.
    if (!path.starts_with('/') || platform::holdsNUL(path))
        return std::nullopt;
    return std::filesystem::path(path).lexically_normal().string();
}

std::optional<std::string> FileURL::unambiguousPath(std::string_view text)
{
    // The segments as written: normalising first would have resolved the very dot segments looked for.
    const auto written = boost::urls::parse_uri(text);
    if (!written)
        return std::nullopt;
    for (const auto& segment : written->segments()) {
        if (segment == "." || segment == ".." || segment.find('/') != std::string::npos)
            return std::nullopt;
    }
    return path(text);
}

std::string FileURL::fromPath(std::string_view path)
{
    boost::urls::url url;
    url.set_scheme("file");
    url.set_encoded_host("");
    url.set_path(path);
    return std::string(url.buffer());
}

} // namespace nuvlo
