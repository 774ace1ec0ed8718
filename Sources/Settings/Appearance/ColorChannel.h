// A colour channel as a settings page sends it: a finite number from 0 to 1 inclusive.
#pragma once

#include <optional>
#include <string_view>

#include <boost/json/object.hpp>

namespace nuvlo {

std::optional<double> colorChannel(const boost::json::object& raw, std::string_view key);

} // namespace nuvlo
