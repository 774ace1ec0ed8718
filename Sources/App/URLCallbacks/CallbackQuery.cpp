#include "App/URLCallbacks/CallbackQuery.h"

#include <charconv>

#include <boost/url/encoding_opts.hpp>
#include <boost/url/parse.hpp>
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

} // namespace

std::optional<CallbackQuery> CallbackQuery::of(std::string_view url)
{
    const auto view = boost::urls::parse_uri(url);
    if (!view || !view->has_query())
        return std::nullopt;
    CallbackQuery query;
    // Percent-decoding only: a '+' stays a '+' (the default would read it as a blank).
    for (const auto& param : view->params(boost::urls::encoding_opts(false))) {
        query.items_.push_back({param.key, param.has_value ? std::optional<std::string>(param.value) : std::nullopt});
    }
    if (query.items_.empty())
        return std::nullopt;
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
