#include "Platform/JSON/InternetDate.h"

#include "Platform/JSON/ISO8601.h"

namespace nuvlo::json {

namespace {

bool endsWithZone(std::string_view text)
{
    if (text.ends_with('Z'))
        return true;
    // "+hh:mm" or "-hh:mm" after the seconds; the parser checks the digits.
    return text.size() > 6 && (text[text.size() - 6] == '+' || text[text.size() - 6] == '-') && text[text.size() - 3] == ':';
}

} // namespace

std::optional<Date> parseInternetDate(std::string_view text, FractionalSeconds fraction)
{
    if (!endsWithZone(text))
        return std::nullopt;
    if (fraction == FractionalSeconds::refused && text.find('.') != std::string_view::npos)
        return std::nullopt;
    return parseISO8601Date(text);
}

} // namespace nuvlo::json
