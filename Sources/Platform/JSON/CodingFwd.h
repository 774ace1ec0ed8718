// Forward declarations for record headers: a record declares
//     static Record decode(const json::Decoder& in);
//     boost::json::value encode(const json::Encoder& out) const;
// and its .cpp includes "Platform/JSON/Coding.h" to write them.
#pragma once

namespace nuvlo::json {

class Decoder;
class Encoder;

} // namespace nuvlo::json
