// The preference values of other domains (the system's own settings and other applications'),
// read afresh on every call. Values come as JSON: dictionaries as objects, arrays, texts and
// numbers; the system keeps Booleans as numbers, so a reader takes either (preferenceNumber).
#pragma once

#include <optional>
#include <string_view>

#include <boost/json/value.hpp>

namespace nuvlo::platform {

class SystemPreferences {
public:
    // The domain of values that apply to every application.
    static constexpr std::string_view anyApplication = "kCFPreferencesAnyApplication";

    virtual ~SystemPreferences() = default;

    // None when the domain or the key is absent or cannot be read.
    virtual std::optional<boost::json::value> value(std::string_view key, std::string_view domain) const = 0;
};

// The value as a number when it is a number or a Boolean (true is 1, false 0); none otherwise.
std::optional<double> preferenceNumber(const boost::json::value& value);

} // namespace nuvlo::platform
