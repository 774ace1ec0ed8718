// The application's own services behind the result pages: the native preview coordinator, the
// page-asked auto-approve confirmations (unanswered ones refused after five minutes), the pasted-
// image writer and the process's tool-token entry.
#pragma once

#include "App/AgentTaskResult/AgentTaskResultPageServices.h"

namespace nuvlo {

AgentTaskResultPageServices standardAgentTaskResultPageServices();

} // namespace nuvlo
