// One stored analysis of a meeting (snake_case keys). The meeting operations pass it on whole;
// the analysis views read its fields.
#pragma once

#include "Platform/JSON/WholeObject.h"

namespace nuvlo {

using MeetingAnalysisResult = json::WholeObject;

} // namespace nuvlo
