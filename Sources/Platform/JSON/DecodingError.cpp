#include "Platform/JSON/DecodingError.h"

namespace nuvlo::json {

DecodingError::DecodingError(Kind kind, std::string description) : CodingError(std::move(description)), kind_(kind) {}

} // namespace nuvlo::json
