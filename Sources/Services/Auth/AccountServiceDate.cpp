#include "Services/Auth/AccountServiceDate.h"

#include <string>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/InternetDate.h"
#include "Platform/JSON/PeerValueText.h"

namespace nuvlo {

namespace {

// "yyyy-MM-dd HH:mm:ss[.SSS]" is the internet form with a blank for the "T" and no zone; read in UTC.
std::optional<json::Date> blankSeparatedUTC(std::string_view text)
{
    const bool withFraction = text.size() == 23 && text[19] == '.';
    if ((text.size() != 19 && !withFraction) || text[10] != ' ')
        return std::nullopt;
    std::string internet(text);
    internet[10] = 'T';
    internet += 'Z';
    return json::parseInternetDate(internet, withFraction ? json::FractionalSeconds::allowed : json::FractionalSeconds::refused);
}

} // namespace

std::optional<json::Date> AccountServiceDate::parse(std::string_view text)
{
    if (auto date = json::parseInternetDate(text, json::FractionalSeconds::allowed))
        return date;
    if (auto date = json::parseInternetDate(text, json::FractionalSeconds::refused))
        return date;
    return blankSeparatedUTC(text);
}

AccountServiceDate AccountServiceDate::decode(const json::Decoder& in)
{
    const auto text = in.string();
    if (auto date = parse(text))
        return {*date};
    throw in.dataCorrupted("Cannot decode date string: " + json::quotedPeerValue(text));
}

boost::json::value AccountServiceDate::encode(const json::Encoder&) const
{
    return boost::json::value(json::formatISO8601Date(date));
}

} // namespace nuvlo
