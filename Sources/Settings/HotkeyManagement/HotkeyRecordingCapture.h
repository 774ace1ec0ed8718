// Records the next shortcut typed into this program, as its display string: a combination such
// as "⌃⌥B" or a double press of a lone modifier such as "⌥+⌥". While it listens, the hot-key
// service's listeners are suspended, so pressing a bound combination records it. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/KeyEvents.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo {

namespace platform {
class View;
}

class HotkeyService;

class HotkeyRecordingCapture {
public:
    using ServiceProvider = std::function<HotkeyService&()>;

    // The one capture, on the process's hot-key service (reached only once a capture runs).
    static HotkeyRecordingCapture& shared();
    explicit HotkeyRecordingCapture(ServiceProvider service);
    ~HotkeyRecordingCapture();
    HotkeyRecordingCapture(const HotkeyRecordingCapture&) = delete;
    HotkeyRecordingCapture& operator=(const HotkeyRecordingCapture&) = delete;

    // Ignored while a capture runs. Exactly one of the callbacks is called later; the service's
    // listeners are resumed before it.
    void startCapture(const platform::View* view, std::function<void(std::string)> onCaptured,
                      std::function<void()> onCanceled);
    // Ends a running capture without a result; nothing without one.
    void cancelCapture();
    // The same for the capture started for `view` only: another view's capture goes on.
    void cancelCaptureFor(const platform::View* view);
    bool isCapturing() const { return isCapturing_; }

private:
    struct ModifierPress {
        platform::KeyModifiers modifier;
        runtime::TimePoint time;
    };

    // True when the event is consumed.
    bool handleCaptureEvent(const platform::KeyEvent& event);
    bool handleModifierEvent(const platform::KeyEvent& event);
    static std::optional<std::string> displayString(const platform::KeyEvent& event);
    void finish(std::optional<std::string> result);

    ServiceProvider service_;
    std::optional<runtime::Subscription> keyDownMonitor_;
    std::optional<runtime::Subscription> modifierMonitor_;
    std::function<void(std::string)> onCaptured_;
    std::function<void()> onCanceled_;
    bool isCapturing_ = false;
    // The view the running capture was started for; compared, never dereferenced.
    const platform::View* owner_ = nullptr;
    std::optional<ModifierPress> lastModifierPress_;
    platform::KeyModifiers previousModifierFlags_ = platform::KeyModifiers::none;
    // Monitors reach the capture through this, and do nothing once it is gone.
    std::shared_ptr<HotkeyRecordingCapture*> self_;
};

} // namespace nuvlo
