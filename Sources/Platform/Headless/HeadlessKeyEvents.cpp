#include "Platform/Headless/HeadlessKeyEvents.h"

namespace nuvlo::platform::headless {

HeadlessKeyEvents::HeadlessKeyEvents()
    : monitors_(std::make_shared<Monitors>())
    , globalMonitors_(std::make_shared<GlobalMonitors>())
{
}

std::optional<runtime::Subscription> HeadlessKeyEvents::addGlobalMonitor(KeyEventType type, GlobalKeyMonitor monitor)
{
    if (!inputMonitoringGranted_)
        return std::nullopt;
    const auto id = nextId_++;
    globalMonitors_->emplace(id, std::pair(type, std::make_shared<GlobalKeyMonitor>(std::move(monitor))));
    std::weak_ptr<GlobalMonitors> weak = globalMonitors_;
    return runtime::Subscription([weak, id] {
        if (auto monitors = weak.lock())
            monitors->erase(id);
    });
}

std::optional<KeyEvent> HeadlessKeyEvents::send(KeyEvent event, KeyEventTarget target)
{
    if (target == KeyEventTarget::thisApplication)
        return deliverKeyEvent(std::move(event));
    const GlobalMonitors snapshot = *globalMonitors_;
    for (const auto& [id, entry] : snapshot) {
        if (entry.first == event.type && globalMonitors_->count(id))
            (*entry.second)(event);
    }
    return event;
}

void HeadlessKeyEvents::sendFlagsChanged(KeyModifiers modifiers, KeyEventTarget target)
{
    send(KeyEvent{.type = KeyEventType::flagsChanged, .modifiers = modifiers}, target);
}

runtime::Subscription HeadlessKeyEvents::addLocalMonitor(KeyEventType type, LocalKeyMonitor monitor)
{
    const auto id = nextId_++;
    monitors_->emplace(id, std::pair(type, std::make_shared<LocalKeyMonitor>(std::move(monitor))));
    std::weak_ptr<Monitors> weak = monitors_;
    return runtime::Subscription([weak, id] {
        if (auto monitors = weak.lock())
            monitors->erase(id);
    });
}

bool HeadlessKeyEvents::postKeyEvent(const KeyEvent& event, EventTap tap)
{
    if (!postingAllowed_)
        return false;
    posted_.push_back({event, tap});
    constexpr std::uint16_t cKey = 8;
    if (copy_ && event.type == KeyEventType::keyDown && event.keyCode == cKey && event.modifiers == KeyModifiers::command)
        copy_();
    return true;
}

std::optional<KeyEvent> HeadlessKeyEvents::deliverKeyEvent(KeyEvent event)
{
    // A monitor may remove itself or others while the event passes; removed ones are skipped.
    const Monitors snapshot = *monitors_;
    for (const auto& [id, entry] : snapshot) {
        if (entry.first != event.type || !monitors_->count(id))
            continue;
        auto passed = (*entry.second)(event);
        if (!passed)
            return std::nullopt;
        event = std::move(*passed);
    }
    return event;
}

} // namespace nuvlo::platform::headless
