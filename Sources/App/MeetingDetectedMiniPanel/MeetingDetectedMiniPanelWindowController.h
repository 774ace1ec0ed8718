// The small panel that offers to record the meetings the backend detected, one card each.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "Support/Windows/CornerPanel.h"

namespace nuvlo {

class MeetingDetectedMiniPanelWindowController {
public:
    static constexpr platform::Size panelSize{360, 180};

    // The detected meetings shown, as the backend sent them, oldest first.
    std::vector<boost::json::object> meetings;

    // Adds the meeting's card, replacing one with the same prompt key, and shows the panel.
    void present(boost::json::object meeting);
    // Removes the card with the prompt key; the panel hides when no card is left.
    void removeCard(const std::string& promptKey);
    // Drops every card and orders the panel out (at once, or after its fade: the same here).
    void hide(bool immediate);

    // None until it has been made.
    const std::shared_ptr<platform::Window>& panel() const { return panel_.window(); }

    // The prompt key of a detected-meeting message; empty when it has none.
    static std::string promptKey(const boost::json::object& meeting);

private:
    CornerPanel panel_{panelSize};
};

} // namespace nuvlo
