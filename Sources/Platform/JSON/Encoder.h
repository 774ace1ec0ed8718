// Turns values into boost::json::value, carrying the key strategy of the whole encode.
#pragma once

#include <boost/json/value.hpp>

#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/KeyConversion.h"

namespace nuvlo::json {

class ArrayEncoder;
class ObjectEncoder;

class Encoder {
public:
    explicit Encoder(KeyEncodingStrategy keys = KeyEncodingStrategy::useDefaultKeys) : keys_(keys) {}

    KeyEncodingStrategy keyStrategy() const noexcept { return keys_; }

    // The same types as Decoder::decode, plus records with an encode member.
    // Non-finite numbers throw EncodingError. Defined in "Platform/JSON/Coding.h".
    template <class T> boost::json::value encode(const T& value) const;

    ObjectEncoder object() const;
    ArrayEncoder array() const;

private:
    KeyEncodingStrategy keys_;
};

} // namespace nuvlo::json
