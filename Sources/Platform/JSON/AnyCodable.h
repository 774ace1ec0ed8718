// One value of open type carried through JSON: the feature configuration of a custom model.
// Decoding produces only seven kinds: Null, bool, std::int64_t, double, std::string, List and Map, with
// lists and maps holding the plain inner values. Code may store any other type in `value`, but such a
// value (an int rather than std::int64_t included) fails to encode with "AnyCodable cannot encode value".
// It has no equality.
#pragma once

#include <any>
#include <concepts>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo::json {

struct AnyCodable {
    struct Null {};  // JSON null
    using List = std::vector<std::any>;
    using Map = std::map<std::string, std::any>;

    AnyCodable() : value(Null{}) {}
    // A template, so that copying an AnyCodable never asks whether it converts to std::any (which
    // asks whether AnyCodable is copyable, while that is being worked out).
    template <class Held>
        requires(!std::same_as<std::decay_t<Held>, AnyCodable>)
    explicit AnyCodable(Held&& held) : value(std::forward<Held>(held)) {}

    static AnyCodable decode(const Decoder& in);
    boost::json::value encode(const Encoder& out) const;

    std::any value;
};

} // namespace nuvlo::json
