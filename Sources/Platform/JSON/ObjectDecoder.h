// The members of a JSON object, looked up by a record's field keys. With convertFromSnakeCase the
// object's keys are converted before they are matched. Keys the record does not ask for are ignored.
// Member templates are defined in "Platform/JSON/Coding.h".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/json/object.hpp>

#include "Platform/JSON/Decoder.h"

namespace nuvlo::json {

class ObjectDecoder {
public:
    ObjectDecoder(const boost::json::object& object, KeyDecodingStrategy keys);

    // The member under `key` (after key conversion), or nullptr when absent.
    const boost::json::value* find(std::string_view key) const;

    // Absent throws keyNotFound, null valueNotFound, a wrong type typeMismatch.
    template <class T> T required(std::string_view key) const;
    // Absent or null gives nullopt; a wrong type still fails.
    template <class T> std::optional<T> optional(std::string_view key) const;
    // Absent or null gives `fallback`: only for fields whose record lists a default.
    template <class T> T valueOr(std::string_view key, T fallback) const;

    // Every member with its key unconverted, decoded as T: the form of a map.
    template <class Map> Map members() const;

private:
    template <class T> T decodeMember(std::string_view key, const boost::json::value& member) const;

    const boost::json::object* object_;
    KeyDecodingStrategy keys_;
    // Filled only under convertFromSnakeCase: converted key and member, in the object's order.
    std::vector<std::pair<std::string, const boost::json::value*>> convertedKeys_;
};

} // namespace nuvlo::json
