// The "Resume Setup" toast: a small floating panel near the status item that offers to continue a
// setup left unfinished. The user resumes, asks to be reminded later or not to be reminded again;
// each answer closes the panel first, then runs the presenter's action. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Platform/Geometry.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class SetupAssistantResumeToastWindowController {
public:
    using Action = std::function<void()>;

    static constexpr platform::Size panelSize{360, 120};
    // Between the anchor and the panel.
    static constexpr double anchorGap = 8;

    ~SetupAssistantResumeToastWindowController();

    // Shows the panel under `anchorFrame` (the status item's), or at the top right of the main
    // screen without one. Ignored while a panel is up.
    void present(std::optional<platform::Rect> anchorFrame, Action onResume, Action onRemindLater, Action onDontRemind);

    // The user's answers.
    void resume() { answer(&Actions::onResume); }
    void remindLater() { answer(&Actions::onRemindLater); }
    void dontRemind() { answer(&Actions::onDontRemind); }

    // While the toast is up.
    const std::shared_ptr<platform::Window>& panel() const { return panel_; }

private:
    struct Actions {
        Action onResume;
        Action onRemindLater;
        Action onDontRemind;
    };

    void answer(Action Actions::*choice);
    void dismiss();

    std::shared_ptr<platform::Window> panel_;
    Actions actions_;
};

} // namespace nuvlo
