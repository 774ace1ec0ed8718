// The page's requests: a type of the request table with well-formed fields reaches its callback,
// a local-server type reaches the local-server callback once it parses, anything else is malformed.
// And the answer to the ready message.
#include "Settings/Connections/ConnectionsRequestTable.h"
#include "Settings/Connections/LocalServerIntentParsing.h"
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"

namespace nuvlo {

void ReactConnectionsSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    if (const auto* request = ConnectionsRequestTable::find(type)) {
        auto values = ConnectionsRequestTable::read(*request, body);
        if (!values)
            return malformed(type);
        return request->deliver(*this, std::move(*values));
    }
    if (!LocalServerIntentParsing::messageTypes().contains(type))
        return malformed(type);
    const auto intent = LocalServerIntentParsing::intent(type, body);
    if (!intent)
        return malformed(type);
    fire(onLocalServerIntent, *intent);
}

void ReactConnectionsSettingsWebView::sendInit(const ConnectionsSettingsViewModel& viewModel,
                                               const ProviderProfilesViewModel& providerProfilesViewModel) const
{
    sendInit(stateEvent(viewModel, providerProfilesViewModel));
}

} // namespace nuvlo
