#include "Platform/Network/HttpHeaders.h"

#include <algorithm>

#include <boost/beast/core/string.hpp>

namespace nuvlo::net {

bool equalsIgnoringCase(std::string_view a, std::string_view b) { return boost::beast::iequals(a, b); }

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields)
    : fields_(fields)
{
}

void HttpHeaders::set(std::string_view name, std::string value)
{
    remove(name);
    fields_.emplace_back(std::string(name), std::move(value));
}

void HttpHeaders::add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }

void HttpHeaders::remove(std::string_view name)
{
    std::erase_if(fields_, [name](const Field& field) { return equalsIgnoringCase(field.first, name); });
}

std::optional<std::string> HttpHeaders::get(std::string_view name) const
{
    for (const auto& [key, value] : fields_)
        if (equalsIgnoringCase(key, name))
            return value;
    return std::nullopt;
}

} // namespace nuvlo::net
