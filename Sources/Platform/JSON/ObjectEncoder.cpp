#include "Platform/JSON/ObjectEncoder.h"

namespace nuvlo::json {

boost::json::value ObjectEncoder::finish() { return boost::json::value(std::move(object_)); }

} // namespace nuvlo::json
