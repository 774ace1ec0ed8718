// One proactive suggestion as the backend sends it (snake_case keys). The suggestion operations
// pass it on whole; the suggestions panel reads its fields.
#pragma once

#include "Platform/JSON/WholeObject.h"

namespace nuvlo {

using AmbientSuggestionRecord = json::WholeObject;

} // namespace nuvlo
