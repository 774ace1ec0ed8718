#include "Settings/ProactiveSuggestions/AmbientSuggestionSettingsViewModel.h"

#include "Services/ProactiveSuggestions/AmbientSuggestionsAPI.h"

namespace nuvlo {

AmbientSuggestionSettingsViewModel::AmbientSuggestionSettingsViewModel(APIClient& client)
    : FeatureSwitchSettings(client, "Proactive Suggestions")
{
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::load() { return loadWith(getAmbientSuggestionSettings(client_)); }

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::updateAmbientSuggestionsEnabled(bool value)
{
    AmbientSuggestionSettingsUpdate change;
    change.enabled = value;
    return updateEnabledWith(value, updateAmbientSuggestionSettings(client_, change));
}

} // namespace nuvlo
