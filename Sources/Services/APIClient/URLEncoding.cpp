#include "Services/APIClient/URLEncoding.h"

#include <boost/url/encode.hpp>
#include <boost/url/rfc/pchars.hpp>
#include <boost/url/rfc/unreserved_chars.hpp>

#include "Services/APIClient/APIError.h"

namespace nuvlo {

std::string URLEncoding::pathSegment(std::string_view identifier)
{
    if (!isPathSegment(identifier))
        throw APIError::invalidURL();
    // A path character is kept unless it could end the segment or start an escape.
    return boost::urls::encode(identifier, boost::urls::pchars);
}

bool URLEncoding::isPathSegment(std::string_view identifier)
{
    return !identifier.empty() && identifier != "." && identifier != "..";
}

std::string URLEncoding::modelPath(std::string_view modelID)
{
    std::string path;
    for (std::size_t start = 0;;) {
        const auto slash = modelID.find('/', start);
        path += pathSegment(modelID.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos)
            return path;
        path += '/';
        start = slash + 1;
    }
}

std::string URLEncoding::queryValue(std::string_view value)
{
    return boost::urls::encode(value, boost::urls::unreserved_chars);
}

std::string URLEncoding::queryPath(std::string_view path)
{
    constexpr auto pathChars = boost::urls::unreserved_chars + '/';
    return boost::urls::encode(path, pathChars);
}

std::string URLEncoding::query(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs)
{
    std::string text;
    for (const auto& [name, value] : pairs)
        text.append(text.empty() ? "?" : "&").append(queryValue(name)).append("=").append(queryValue(value));
    return text;
}

} // namespace nuvlo
