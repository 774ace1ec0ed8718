// Preference stores: the application's standard store and named suites. Values are JSON values
// (Booleans, numbers, texts, arrays, objects).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

namespace nuvlo::platform {

class UserDefaultsStore {
public:
    virtual ~UserDefaultsStore() = default;

    // The suite's name, or empty for the standard store.
    virtual std::string suiteName() const = 0;
    virtual std::optional<boost::json::value> value(std::string_view key) const = 0;
    // The value reads back as the store's file holds it (ill-formed UTF-8 as U+FFFD); one the file
    // cannot hold (a NaN, an infinity, nesting deeper than its reader takes) is refused, and the
    // key keeps what it held. Returns at once: the write may land a moment later.
    virtual void set(std::string_view key, boost::json::value value) = 0;
    virtual void remove(std::string_view key) = 0;

    // False when absent or not a Boolean.
    bool boolean(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
};

class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    virtual std::shared_ptr<UserDefaultsStore> standard() = 0;
    // The store of the suite `name`; null when the platform refuses that name. Every call with
    // one name returns the same store.
    virtual std::shared_ptr<UserDefaultsStore> suite(std::string_view name) = 0;
};

} // namespace nuvlo::platform
