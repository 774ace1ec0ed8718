#include "Platform/JSON/ArrayDecoder.h"

namespace nuvlo::json {

ArrayDecoder::ArrayDecoder(const boost::json::array& array, KeyDecodingStrategy keys) : array_(&array), keys_(keys) {}

} // namespace nuvlo::json
