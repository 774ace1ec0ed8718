// One value of open type carried through JSON: the feature configuration of a custom model.
// Decoding produces only seven kinds: Null, bool, std::int64_t, double, std::string, List and Map, with
// lists and maps holding the plain inner values. Code may store any other type in `value`, but such a
// value (an int rather than std::int64_t included) fails to encode with "AnyCodable cannot encode value".
// It has no equality.
#pragma once

#include <any>
#include <map>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo::json {

struct AnyCodable {
    struct Null {};  // JSON null
    using List = std::vector<std::any>;
    using Map = std::map<std::string, std::any>;

    AnyCodable() : value(Null{}) {}
    explicit AnyCodable(std::any held) : value(std::move(held)) {}

    static AnyCodable decode(const Decoder& in);
    boost::json::value encode(const Encoder& out) const;

    std::any value;
};

} // namespace nuvlo::json
