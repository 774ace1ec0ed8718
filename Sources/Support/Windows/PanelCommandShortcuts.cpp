#include "Support/Windows/PanelCommandShortcuts.h"

#include "Platform/KeyEvents.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

runtime::Subscription installPanelCommandShortcuts(std::weak_ptr<platform::Window> weakPanel, std::function<void()> hide)
{
    return platform::environment().keyEvents->addLocalMonitor(
        platform::KeyEventType::keyDown,
        [weakPanel = std::move(weakPanel), hide = std::move(hide)](const platform::KeyEvent& event) -> std::optional<platform::KeyEvent> {
            const auto panel = weakPanel.lock();
            if (!panel || !(panel->isKeyWindow() || panel->isMainWindow()) ||
                !platform::contains(event.modifiers, platform::KeyModifiers::command))
                return event;
            const auto key = lowercased(event.charactersIgnoringModifiers);
            if (key == "m")
                panel->miniaturize();
            else if (key == "w" && hide)
                hide();
            else
                return event;
            return std::nullopt;
        });
}

} // namespace nuvlo
