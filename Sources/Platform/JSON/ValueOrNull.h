// An optional member of a page payload: its value, or JSON null when it is absent.
#pragma once

#include <optional>

#include <boost/json/value.hpp>

namespace nuvlo::json {

template <class T>
boost::json::value valueOrNull(const std::optional<T>& value)
{
    return value ? boost::json::value(*value) : boost::json::value(nullptr);
}

} // namespace nuvlo::json
