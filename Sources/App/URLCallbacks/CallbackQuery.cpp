#include "App/URLCallbacks/CallbackQuery.h"

#include <algorithm>
#include <charconv>

#include <boost/url/parse.hpp>
#include <boost/url/pct_string_view.hpp>
#include <boost/url/url_view.hpp>

namespace nuvlo {

namespace {

std::optional<std::int64_t> wholeInteger(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Percent-decoding only: a '+' stays a '+'.
std::string decoded(std::string_view encoded)
{
    return boost::urls::pct_string_view(encoded).decode();
}

} // namespace

CallbackQuery::Item CallbackQuery::item(std::string_view encoded)
{
    const auto equals = encoded.find('=');
    if (equals == std::string_view::npos)
        return {decoded(encoded), std::nullopt};
    return {decoded(encoded.substr(0, equals)), decoded(encoded.substr(equals + 1))};
}

std::optional<CallbackQuery> CallbackQuery::of(std::string_view url)
{
    const auto view = boost::urls::parse_uri(url);
    if (!view || !view->has_query())
        return std::nullopt;
    // Split here rather than through Boost.URL 1.81's query iterators: they read past the query into
    // the fragment, and off the end of the text when an empty query is followed by one.
    const std::string_view encoded = view->encoded_query();
    CallbackQuery query;
    for (std::size_t start = 0;;) {
        const auto end = std::min(encoded.find('&', start), encoded.size());
        query.items_.push_back(item(encoded.substr(start, end - start)));
        if (end == encoded.size())
            break;
        start = end + 1;
    }
    return query;
}

std::optional<std::string> CallbackQuery::last(std::string_view name) const
{
    std::optional<std::string> found;
    for (const auto& item : items_)
        if (item.name == name)
            found = item.value;
    return found;
}

std::optional<std::int64_t> CallbackQuery::lastInteger(std::string_view name) const
{
    std::optional<std::int64_t> found;
    for (const auto& item : items_)
        if (item.name == name && item.value)
            if (const auto value = wholeInteger(*item.value))
                found = value;
    return found;
}

std::map<std::string, std::string> CallbackQuery::valued() const
{
    std::map<std::string, std::string> values;
    for (const auto& item : items_)
        if (item.value)
            values[item.name] = *item.value;
    return values;
}

} // namespace nuvlo
