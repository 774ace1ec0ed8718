#include "App/AgentTaskResult/AgentTaskResultPageServices.h"

namespace nuvlo {

AgentTaskResultPageServices& AgentTaskResultPageServices::installed()
{
    static AgentTaskResultPageServices services;
    return services;
}

} // namespace nuvlo
