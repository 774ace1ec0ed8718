// The proactive-suggestion settings as the pane's page renders them, read from the view model at
// the moment of sending.
#pragma once

#include <boost/json/object.hpp>

namespace nuvlo {

class AmbientSuggestionSettingsViewModel;

struct ProactiveSuggestionsSettingsPayloadBuilder {
    // The twelve keys; capability lists sorted, the cleaned exclusions, the models in their order.
    static boost::json::object makeSettingsPayload(const AmbientSuggestionSettingsViewModel& viewModel);
    // {"isLoading", "settings" unless a load runs}
    static boost::json::object statePayload(const AmbientSuggestionSettingsViewModel& viewModel);
};

} // namespace nuvlo
