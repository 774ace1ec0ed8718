#include "Models/WhitelistDate.h"

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/InternetDate.h"

namespace nuvlo {

WhitelistDate WhitelistDate::decode(const json::Decoder& in)
{
    if (auto date = json::parseInternetDate(in.string(), json::FractionalSeconds::refused))
        return {*date};
    throw in.dataCorrupted("Expected date string to be ISO8601-formatted.");
}

boost::json::value WhitelistDate::encode(const json::Encoder& out) const
{
    return out.encode(json::Date(date.seconds(), {}));
}

} // namespace nuvlo
