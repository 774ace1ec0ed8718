#include "Settings/ProactiveSuggestions/AmbientSuggestionSettingsViewModel.h"

#include <exception>

#include "Platform/Runtime/FailureDescription.h"
#include "Services/ProactiveSuggestions/AmbientSuggestionsAPI.h"

namespace nuvlo {

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::load()
{
    std::exception_ptr failure;
    try {
        settings = co_await getAmbientSuggestionSettings(client_);
        enabled = settings->enabled;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        statusMessage = "Error loading Proactive Suggestions settings: " + runtime::describeFailure(failure, "Unknown error");
}

boost::asio::awaitable<void> AmbientSuggestionSettingsViewModel::updateAmbientSuggestionsEnabled(bool value)
{
    const bool previous = enabled;
    enabled = value;
    AmbientSuggestionSettingsUpdate change;
    change.enabled = value;
    std::exception_ptr failure;
    try {
        auto update = updateAmbientSuggestionSettings(client_, change);
        settings = co_await std::move(update);
        enabled = settings->enabled;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        enabled = previous;
        statusMessage = "Error updating Proactive Suggestions: " + runtime::describeFailure(failure, "Unknown error");
    } else {
        statusMessage = value ? "Proactive Suggestions enabled." : "Proactive Suggestions disabled.";
    }
}

} // namespace nuvlo
