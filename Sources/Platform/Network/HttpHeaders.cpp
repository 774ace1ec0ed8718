#include "Platform/Network/HttpHeaders.h"

#include <algorithm>

namespace nuvlo::net {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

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
