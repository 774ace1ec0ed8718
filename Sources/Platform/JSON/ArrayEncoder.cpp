#include "Platform/JSON/ArrayEncoder.h"

namespace nuvlo::json {

boost::json::value ArrayEncoder::finish() { return boost::json::value(std::move(array_)); }

} // namespace nuvlo::json
