// The proactive-suggestion settings as the settings window's panes share them: so far what the
// Home pane needs (the settings, the enabled switch and the status text); the suggestions pane
// completes it. No operation fails to its caller. Main thread only.
#pragma once

#include <boost/asio/awaitable.hpp>

#include "Models/AmbientSuggestionSettingsData.h"
#include "Settings/Shell/FeatureSwitchSettings.h"

namespace nuvlo {

class AmbientSuggestionSettingsViewModel : public FeatureSwitchSettings<AmbientSuggestionSettingsData> {
public:
    explicit AmbientSuggestionSettingsViewModel(APIClient& client);

    boost::asio::awaitable<void> load();
    // Shows the new value at once and returns to the old one when the backend refuses it.
    boost::asio::awaitable<void> updateAmbientSuggestionsEnabled(bool value);
};

} // namespace nuvlo
