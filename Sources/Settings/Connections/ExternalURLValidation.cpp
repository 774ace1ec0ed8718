#include "Settings/Connections/ExternalURLValidation.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/url/parse.hpp>

namespace nuvlo {

std::optional<std::string> validateExternalUrl(std::string_view url)
{
    const auto parsed = boost::urls::parse_uri(url);
    if (parsed && boost::algorithm::iequals(parsed->scheme(), "https"))
        return std::nullopt;
    return "Only https:// URLs can be opened.";
}

} // namespace nuvlo
