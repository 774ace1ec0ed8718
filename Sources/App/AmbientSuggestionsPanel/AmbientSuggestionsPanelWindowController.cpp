#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWindowController.h"

namespace nuvlo {

void AmbientSuggestionsPanelWindowController::presentSuggestion(const std::string& suggestionId,
                                                                boost::json::object suggestion)
{
    suggestions[suggestionId] = std::move(suggestion);
    showPanel();
}

} // namespace nuvlo
