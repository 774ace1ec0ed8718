// The panel of proactive suggestions: the suggestions the backend offers, by identifier.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <boost/json/object.hpp>

#include "Support/Windows/CornerPanel.h"

namespace nuvlo {

class AmbientSuggestionsPanelWindowController {
public:
    static constexpr platform::Size panelSize{380, 420};

    // The suggestions offered, by their "suggestion_id".
    std::map<std::string, boost::json::object> suggestions;

    // Makes the panel on first use and shows it when hidden.
    void showPanel() { panel_.orderFrontIfHidden(); }
    // Keeps the suggestion (replacing one with its identifier) and shows the panel.
    void presentSuggestion(const std::string& suggestionId, boost::json::object suggestion);
    void removeSuggestion(const std::string& suggestionId) { suggestions.erase(suggestionId); }

    // None until it has been made.
    const std::shared_ptr<platform::Window>& panel() const { return panel_.window(); }

private:
    CornerPanel panel_{panelSize};
};

} // namespace nuvlo
