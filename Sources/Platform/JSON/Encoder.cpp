#include "Platform/JSON/Encoder.h"

#include "Platform/JSON/ArrayEncoder.h"
#include "Platform/JSON/ObjectEncoder.h"

namespace nuvlo::json {

ObjectEncoder Encoder::object() const { return ObjectEncoder(*this); }

ArrayEncoder Encoder::array() const { return ArrayEncoder(*this); }

} // namespace nuvlo::json
