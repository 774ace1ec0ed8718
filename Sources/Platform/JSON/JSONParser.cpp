#include "Platform/JSON/JSONParser.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value_stack.hpp>
#include <fmt/format.h>

#include "Platform/JSON/DecodingError.h"

namespace nuvlo::json {
namespace {

using boost::json::string_view;
using boost::system::error_code;

// Builds the value as Boost.JSON's own parser does, but reads every non-integer number from its text with
// std::from_chars, which is exact (Boost.JSON 1.81 can be a unit in the last place off), and keeps "-0" as -0.0.
class ExactNumberHandler {
public:
    static constexpr std::size_t max_object_size = boost::json::object::max_size();
    static constexpr std::size_t max_array_size = boost::json::array::max_size();
    static constexpr std::size_t max_key_size = boost::json::string::max_size();
    static constexpr std::size_t max_string_size = boost::json::string::max_size();

    ExactNumberHandler(unsigned char* buffer, std::size_t size) : stack(boost::json::storage_ptr(), buffer, size) {}

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_object_begin(error_code&) { return true; }
    bool on_object_end(std::size_t size, error_code&)
    {
        stack.push_object(size);
        return true;
    }
    bool on_array_begin(error_code&) { return true; }
    bool on_array_end(std::size_t size, error_code&)
    {
        stack.push_array(size);
        return true;
    }
    bool on_key_part(string_view part, std::size_t, error_code&)
    {
        stack.push_chars(part);
        return true;
    }
    bool on_key(string_view key, std::size_t, error_code&)
    {
        stack.push_key(key);
        return true;
    }
    bool on_string_part(string_view part, std::size_t, error_code&)
    {
        stack.push_chars(part);
        return true;
    }
    bool on_string(string_view text, std::size_t, error_code&)
    {
        stack.push_string(text);
        return true;
    }
    bool on_number_part(string_view part, error_code&)
    {
        numberText_.append(part.data(), part.size());
        return true;
    }
    bool on_int64(std::int64_t number, string_view last, error_code&)
    {
        if (number == 0 && wholeNumber(last).starts_with('-')) {
            stack.push_double(-0.0);
        } else {
            stack.push_int64(number);
        }
        numberText_.clear();
        return true;
    }
    bool on_uint64(std::uint64_t number, string_view, error_code&)
    {
        stack.push_uint64(number);
        numberText_.clear();
        return true;
    }
    bool on_double(double approximate, string_view last, error_code& error)
    {
        const auto number = exactly(wholeNumber(last), approximate);
        numberText_.clear();
        if (!number) {
            error = boost::json::error::exponent_overflow;
            return false;
        }
        stack.push_double(*number);
        return true;
    }
    bool on_bool(bool flag, error_code&)
    {
        stack.push_bool(flag);
        return true;
    }
    bool on_null(error_code&)
    {
        stack.push_null();
        return true;
    }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

    boost::json::value_stack stack;

private:
    // The number's text: the parts handed over before, if any, and the last part.
    std::string_view wholeNumber(string_view last)
    {
        if (numberText_.empty()) {
            return {last.data(), last.size()};
        }
        numberText_.append(last.data(), last.size());
        return numberText_;
    }

    // None for a number beyond the double range, which no value could be written back with; one
    // below it is ±0.
    static std::optional<double> exactly(std::string_view text, double approximate)
    {
        double number = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
        if (result.ec == std::errc()) {
            return number;
        }
        if (std::abs(approximate) >= 1.0) {
            return std::nullopt;
        }
        return std::copysign(0.0, text.starts_with('-') ? -1.0 : 1.0);
    }

    std::string numberText_;
};

boost::json::value parseOrReport(std::string_view text, error_code& error)
{
    boost::json::parse_options options;
    options.max_depth = 512;
    unsigned char buffer[BOOST_JSON_STACK_BUFFER_SIZE];
    boost::json::basic_parser<ExactNumberHandler> parser(options, buffer, sizeof buffer);
    parser.handler().stack.reset();
    const std::size_t used = parser.write_some(false, text.data(), text.size(), error);
    if (!error && used < text.size()) {
        error = boost::json::error::extra_data;
    }
    if (error) {
        return nullptr;
    }
    return parser.handler().stack.release();
}

} // namespace

boost::json::value parse(std::string_view text)
{
    error_code error;
    boost::json::value value = parseOrReport(text, error);
    if (error) {
        throw DecodingError(DecodingError::Kind::dataCorrupted,
                            fmt::format("The given data was not valid JSON: {}.", error.message()));
    }
    return value;
}

std::optional<boost::json::value> tryParse(std::string_view text)
{
    error_code error;
    boost::json::value value = parseOrReport(text, error);
    if (error) {
        return std::nullopt;
    }
    return value;
}

} // namespace nuvlo::json
