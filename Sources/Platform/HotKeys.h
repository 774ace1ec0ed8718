// Global hot keys: a key combination reserved system-wide while its registration lives. The
// system calls the registration's handlers on the main thread; a registration without handlers
// keeps the combination reserved, and pressing it then does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Platform/KeyModifiers.h"

namespace nuvlo::platform {

struct KeyCombination {
    // The virtual key code of the main key.
    std::uint16_t keyCode = 0;
    KeyModifiers modifiers = KeyModifiers::none;
    bool operator==(const KeyCombination&) const = default;
};

class HotKeyRegistration {
public:
    // Releasing the registration ends it.
    virtual ~HotKeyRegistration() = default;

    virtual const KeyCombination& combination() const = 0;
    // An empty handler clears it; the combination stays reserved.
    virtual void setKeyDownHandler(std::function<void()> handler) = 0;
    virtual void setKeyUpHandler(std::function<void()> handler) = 0;
};

class HotKeys {
public:
    virtual ~HotKeys() = default;

    // Reserves the combination (shift, control, option and command count; other flags do not).
    // What happens when another application holds it is the system's affair. Main thread only.
    [[nodiscard]] virtual std::unique_ptr<HotKeyRegistration> registerHotKey(KeyCombination combination) = 0;
};

} // namespace nuvlo::platform
