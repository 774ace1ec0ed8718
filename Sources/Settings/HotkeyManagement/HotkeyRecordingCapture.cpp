#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"

#include <array>
#include <utility>

#include "Platform/PlatformEnvironment.h"
#include "Services/Hotkeys/HotkeyClock.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Hotkeys/ModifierKey.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

using platform::KeyModifiers;

constexpr auto deviceIndependentFlags = KeyModifiers(0xFFFF0000u);
constexpr double doublePressWindow = 0.3;

constexpr std::array<std::pair<std::uint16_t, std::string_view>, 21> namedKeys{{
    {36, "\u21A9"}, {48, "\u21E5"}, {49, "Space"}, {51, "\u232B"}, {53, "\u238B"}, {123, "\u2190"},
    {124, "\u2192"}, {125, "\u2193"}, {126, "\u2191"},
    // The function keys report private-use characters; they are written by name, as bindings name them.
    {122, "F1"}, {120, "F2"}, {99, "F3"}, {118, "F4"}, {96, "F5"}, {97, "F6"}, {98, "F7"}, {100, "F8"},
    {101, "F9"}, {109, "F10"}, {103, "F11"}, {111, "F12"},
}};

// The order the held modifiers are written in.
constexpr std::array<ModifierKey, 4> writtenOrder{ModifierKey::command, ModifierKey::control, ModifierKey::option,
                                                  ModifierKey::shift};

} // namespace

HotkeyRecordingCapture& HotkeyRecordingCapture::shared()
{
    static auto* const capture = new HotkeyRecordingCapture([]() -> HotkeyService& { return HotkeyService::shared(); });
    return *capture;
}

HotkeyRecordingCapture::HotkeyRecordingCapture(ServiceProvider service)
    : service_(std::move(service))
    , self_(std::make_shared<HotkeyRecordingCapture*>(this))
{
}

HotkeyRecordingCapture::~HotkeyRecordingCapture() { *self_ = nullptr; }

void HotkeyRecordingCapture::startCapture(const platform::View* view, std::function<void(std::string)> onCaptured,
                                          std::function<void()> onCanceled)
{
    if (isCapturing_)
        return;
    isCapturing_ = true;
    owner_ = view;
    onCaptured_ = std::move(onCaptured);
    onCanceled_ = std::move(onCanceled);
    lastModifierPress_.reset();
    previousModifierFlags_ = KeyModifiers::none;
    service_().suspendListeners();
    std::weak_ptr<HotkeyRecordingCapture*> weak = self_;
    auto monitor = [weak](const platform::KeyEvent& event) -> std::optional<platform::KeyEvent> {
        const auto self = weak.lock();
        if (self && *self && (*self)->handleCaptureEvent(event))
            return std::nullopt;
        return event;
    };
    auto& keyEvents = *platform::environment().keyEvents;
    keyDownMonitor_ = keyEvents.addLocalMonitor(platform::KeyEventType::keyDown, monitor);
    modifierMonitor_ = keyEvents.addLocalMonitor(platform::KeyEventType::flagsChanged, monitor);
}

void HotkeyRecordingCapture::cancelCapture()
{
    if (isCapturing_)
        finish(std::nullopt);
}

void HotkeyRecordingCapture::cancelCaptureFor(const platform::View* view)
{
    if (owner_ == view)
        cancelCapture();
}

bool HotkeyRecordingCapture::handleCaptureEvent(const platform::KeyEvent& event)
{
    if (!isCapturing_)
        return false;
    if (event.type == platform::KeyEventType::flagsChanged)
        return handleModifierEvent(event);
    auto text = displayString(event);
    if (!text)
        return false;
    finish(std::move(text));
    return true;
}

bool HotkeyRecordingCapture::handleModifierEvent(const platform::KeyEvent& event)
{
    const auto now = hotkeyNow();
    const auto current = event.modifiers & deviceIndependentFlags;
    for (const auto key : allModifierKeys) {
        const auto modifier = flag(key);
        if (!platform::contains(current, modifier) || platform::contains(previousModifierFlags_, modifier))
            continue;
        if (lastModifierPress_ && lastModifierPress_->modifier == modifier && now - lastModifierPress_->time <= hotkeyInterval(doublePressWindow)) {
            finish(std::string(symbol(key)) + "+" + std::string(symbol(key)));
            return true;
        }
        lastModifierPress_ = ModifierPress{modifier, now};
    }
    previousModifierFlags_ = current;
    return true;
}

std::optional<std::string> HotkeyRecordingCapture::displayString(const platform::KeyEvent& event)
{
    std::string text;
    for (const auto key : writtenOrder) {
        if (platform::contains(event.modifiers, flag(key)))
            text += symbol(key);
    }
    for (const auto& [code, name] : namedKeys) {
        if (code == event.keyCode)
            return text + std::string(name);
    }
    if (event.charactersIgnoringModifiers.empty())
        return std::nullopt;
    return text + uppercased(event.charactersIgnoringModifiers);
}

void HotkeyRecordingCapture::finish(std::optional<std::string> result)
{
    keyDownMonitor_.reset();
    modifierMonitor_.reset();
    isCapturing_ = false;
    owner_ = nullptr;
    auto captured = std::exchange(onCaptured_, nullptr);
    auto canceled = std::exchange(onCanceled_, nullptr);
    lastModifierPress_.reset();
    previousModifierFlags_ = KeyModifiers::none;
    service_().resumeListeners();
    if (result && captured)
        captured(std::move(*result));
    else if (!result && canceled)
        canceled();
}

} // namespace nuvlo
