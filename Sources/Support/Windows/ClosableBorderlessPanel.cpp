#include "Support/Windows/ClosableBorderlessPanel.h"

#include <boost/algorithm/string/case_conv.hpp>

#include "Platform/Window.h"
#include "Support/Windows/CustomBorderlessWindow.h"

namespace nuvlo {

using platform::KeyModifiers;

std::shared_ptr<platform::Window> ClosableBorderlessPanel::make(platform::WindowServer& server,
                                                                const platform::Rect& frame)
{
    auto panel = CustomBorderlessPanel::make(server, frame);
    panel->setKeyEquivalentHandler([weak = std::weak_ptr(panel)](const platform::KeyEvent& event) {
        auto self = weak.lock();
        return self && performKeyEquivalent(*self, event);
    });
    return panel;
}

bool ClosableBorderlessPanel::performKeyEquivalent(platform::Window& panel, const platform::KeyEvent& event)
{
    constexpr auto deviceIndependent = KeyModifiers::capsLock | KeyModifiers::shift | KeyModifiers::control |
                                       KeyModifiers::option | KeyModifiers::command | KeyModifiers::numericPad |
                                       KeyModifiers::help | KeyModifiers::function;
    if (event.type != platform::KeyEventType::keyDown || (event.modifiers & deviceIndependent) != KeyModifiers::command ||
        boost::algorithm::to_lower_copy(event.charactersIgnoringModifiers) != "w")
        return false;
    // A refusing should-close handler keeps the panel open; the key is taken either way.
    panel.performClose();
    return true;
}

} // namespace nuvlo
