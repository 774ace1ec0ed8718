// Reading the keys of a decoded socket message: a key that is missing or of another type reads as
// none, as the handlers want.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

namespace nuvlo {

struct SocketMessage {
    static std::optional<std::string> string(const boost::json::object& message, std::string_view key);
    static std::optional<std::string> nonEmptyString(const boost::json::object& message, std::string_view key);
};

} // namespace nuvlo
