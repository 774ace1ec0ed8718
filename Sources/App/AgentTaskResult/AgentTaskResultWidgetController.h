// The agent-task result widget's controller, as far as others read its focused row.
#pragma once

#include "Services/AgentTasks/AgentTaskFocusedRow.h"

namespace nuvlo {

class AgentTaskResultWidgetController {
public:
    // The focused row of a result page.
    using FocusedRowState = AgentTaskFocusedRow;
};

} // namespace nuvlo
