// Table-test helpers for wire records: decode a body, re-encode it, and check a failure's key path.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "Platform/JSON/Coding.h"

namespace nuvlo::testing {

using json::KeyDecodingStrategy;
using json::KeyEncodingStrategy;

// Decodes `body` as T, encodes the record as compact text, decodes that text again and checks that
// the second record equals the first. Returns the encoded text for comparison with the table.
template <class T>
std::string roundTrip(std::string_view body, KeyDecodingStrategy decodeKeys = KeyDecodingStrategy::useDefaultKeys,
                      KeyEncodingStrategy encodeKeys = KeyEncodingStrategy::useDefaultKeys)
{
    T record = json::decodeJSON<T>(body, decodeKeys);
    std::string encoded = json::encodeJSON(record, encodeKeys);
    EXPECT_EQ(json::decodeJSON<T>(encoded, decodeKeys), record) << encoded;
    return encoded;
}

// One row of a table: how to decode a body of some record type, type-erased.
struct RecordDecoder {
    std::function<void(std::string_view)> decode;

    template <class T>
    static RecordDecoder of(KeyDecodingStrategy keys = KeyDecodingStrategy::useDefaultKeys)
    {
        return {[keys](std::string_view body) { json::decodeJSON<T>(body, keys); }};
    }
};

// `text` with its first `part` replaced, so a table row can show one change to a valid body.
inline std::string replaced(std::string_view text, std::string_view part, std::string_view with = "")
{
    std::string result(text);
    auto at = result.find(part);
    EXPECT_NE(at, std::string::npos) << part;
    if (at != std::string::npos)
        result.replace(at, part.size(), with);
    return result;
}

// The key path of the decoding failure of `body`, or "<decoded>" when it decodes.
inline std::string failurePath(const RecordDecoder& decoder, std::string_view body)
{
    try {
        decoder.decode(body);
    } catch (const json::DecodingError& error) {
        return error.path().toString();
    }
    return "<decoded>";
}

} // namespace nuvlo::testing
