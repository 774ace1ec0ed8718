#include "App/AgentTaskResult/AgentTaskResultPageServices.h"

#include "App/AgentTaskResult/AgentTaskResultStandardPageServices.h"

#include "Services/APIClient/APIClient.h"
#include "Services/EventSocket/AgentTaskWindowPresenceReporter.h"

namespace nuvlo {

AgentTaskResultPageServices& AgentTaskResultPageServices::installed()
{
    static AgentTaskResultPageServices services = standardAgentTaskResultPageServices();
    return services;
}

APIClient& AgentTaskResultPageServices::client() const { return api ? *api : APIClient::shared(); }

AgentTaskWindowPresenceReporter& AgentTaskResultPageServices::presenceReporter() const
{
    return presence ? *presence : AgentTaskWindowPresenceReporter::shared();
}

} // namespace nuvlo
