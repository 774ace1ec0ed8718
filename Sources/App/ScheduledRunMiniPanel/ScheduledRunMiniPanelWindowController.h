// The small panel that tells the user a scheduled agent task has started running.
#pragma once

#include <memory>

#include "Support/Windows/CornerPanel.h"

namespace nuvlo {

class ScheduledRunMiniPanelWindowController {
public:
    static constexpr platform::Size panelSize{340, 160};

    // Makes the panel when needed and shows it in the corner when it is hidden.
    void orderFrontIfHidden() { panel_.orderFrontIfHidden(); }
    // Orders the panel out; nothing when it was never made.
    void hide() { panel_.orderOut(); }

    // None until it has been made.
    const std::shared_ptr<platform::Window>& panel() const { return panel_.window(); }

private:
    CornerPanel panel_{panelSize};
};

} // namespace nuvlo
