#include "Support/Windows/WindowKeyboardShortcuts.h"

#include <boost/algorithm/string/case_conv.hpp>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"

namespace nuvlo {

WindowKeyboardShortcuts::WindowKeyboardShortcuts(const std::shared_ptr<platform::Window>& window,
                                                 std::function<void()> closeAction)
    : window_(window)
    , closeAction_(std::move(closeAction))
{
    localKeyMonitor_ = platform::environment().keyEvents->addLocalMonitor(
        platform::KeyEventType::keyDown, [this](const platform::KeyEvent& event) { return handle(event); });
}

std::optional<platform::KeyEvent> WindowKeyboardShortcuts::handle(const platform::KeyEvent& event)
{
    auto window = window_.lock();
    if (!window || event.windowNumber != window->windowNumber() ||
        !platform::contains(event.modifiers, platform::KeyModifiers::command))
        return event;
    const auto key = boost::algorithm::to_lower_copy(event.charactersIgnoringModifiers);
    if (key == "w") {
        if (const auto close = closeAction_)
            close();
        else
            window->close();
        return std::nullopt;
    }
    if (key == "m") {
        window->miniaturize();
        return std::nullopt;
    }
    return event;
}

} // namespace nuvlo
