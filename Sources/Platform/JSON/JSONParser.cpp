#include "Platform/JSON/JSONParser.h"

#include <boost/json/parse.hpp>
#include <fmt/format.h>

#include "Platform/JSON/DecodingError.h"

namespace nuvlo::json {
namespace {

boost::json::value parseOrReport(std::string_view text, boost::system::error_code& error)
{
    boost::json::parse_options options;
    options.max_depth = 512;
    return boost::json::parse(text, error, {}, options);
}

} // namespace

boost::json::value parse(std::string_view text)
{
    boost::system::error_code error;
    boost::json::value value = parseOrReport(text, error);
    if (error) {
        throw DecodingError(DecodingError::Kind::dataCorrupted,
                            fmt::format("The given data was not valid JSON: {}.", error.message()));
    }
    return value;
}

std::optional<boost::json::value> tryParse(std::string_view text)
{
    boost::system::error_code error;
    boost::json::value value = parseOrReport(text, error);
    if (error) {
        return std::nullopt;
    }
    return value;
}

} // namespace nuvlo::json
