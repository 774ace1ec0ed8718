// Forward declarations for records whose wire form is irregular (the others declare a field list, see
// "Platform/JSON/Fields.h"). Such a record declares
//     static Record decode(const json::Decoder& in);
//     boost::json::value encode(const json::Encoder& out) const;
// and its .cpp includes "Platform/JSON/Coding.h" to write them.
#pragma once

namespace nuvlo::json {

class Decoder;
class Encoder;

} // namespace nuvlo::json
