// Key events: local monitors see the keys typed into the application's own windows and may
// swallow them; global monitors see the keys typed into other applications and only watch;
// synthetic events are posted to the system's event taps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/KeyModifiers.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {

enum class KeyEventType { keyDown, keyUp, flagsChanged };
enum class EventTap { hid, session, annotatedSession };

struct KeyEvent {
    KeyEventType type = KeyEventType::keyDown;
    std::uint16_t keyCode = 0;
    KeyModifiers modifiers = KeyModifiers::none;
    std::string characters{};
    std::string charactersIgnoringModifiers{};
    // The window the event is for; 0 for none.
    int windowNumber = 0;
    bool isRepeat = false;
    bool operator==(const KeyEvent&) const = default;
};

// Returns the event to pass on (possibly changed), or nothing to swallow it.
using LocalKeyMonitor = std::function<std::optional<KeyEvent>(const KeyEvent&)>;
// Sees an event addressed to another application; it can neither change nor swallow it.
using GlobalKeyMonitor = std::function<void(const KeyEvent&)>;

class KeyEvents {
public:
    virtual ~KeyEvents() = default;

    // The monitor stays installed while the token lives. Main thread only.
    [[nodiscard]] virtual runtime::Subscription addLocalMonitor(KeyEventType type, LocalKeyMonitor monitor) = 0;
    // The same for other applications' events; none without the Input Monitoring permission.
    [[nodiscard]] virtual std::optional<runtime::Subscription> addGlobalMonitor(KeyEventType type,
                                                                              GlobalKeyMonitor monitor) = 0;
    // False when the event could not be created or posted.
    virtual bool postKeyEvent(const KeyEvent& event, EventTap tap) = 0;
};

} // namespace nuvlo::platform
