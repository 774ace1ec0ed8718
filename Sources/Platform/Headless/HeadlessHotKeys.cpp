#include "Platform/Headless/HeadlessHotKeys.h"

namespace nuvlo::platform::headless {

namespace {

// The modifiers a hot key is told apart by.
constexpr auto significantModifiers = KeyModifiers::shift | KeyModifiers::control | KeyModifiers::option |
                                      KeyModifiers::command;

bool sameKeys(const KeyCombination& a, const KeyCombination& b)
{
    return a.keyCode == b.keyCode && (a.modifiers & significantModifiers) == (b.modifiers & significantModifiers);
}

class Registration final : public HotKeyRegistration {
public:
    Registration(std::weak_ptr<HeadlessHotKeys::Entries> entries, std::uint64_t id, KeyCombination combination)
        : entries_(std::move(entries))
        , id_(id)
        , combination_(combination)
    {
    }
    ~Registration() override
    {
        if (auto entries = entries_.lock())
            entries->erase(id_);
    }

    const KeyCombination& combination() const override { return combination_; }
    void setKeyDownHandler(std::function<void()> handler) override { set(&HeadlessHotKeys::Entry::keyDown, std::move(handler)); }
    void setKeyUpHandler(std::function<void()> handler) override { set(&HeadlessHotKeys::Entry::keyUp, std::move(handler)); }

private:
    void set(std::shared_ptr<std::function<void()>> HeadlessHotKeys::Entry::*slot, std::function<void()> handler)
    {
        auto entries = entries_.lock();
        if (!entries || !entries->count(id_))
            return;
        auto& entry = entries->at(id_);
        entry.*slot = handler ? std::make_shared<std::function<void()>>(std::move(handler)) : nullptr;
    }

    std::weak_ptr<HeadlessHotKeys::Entries> entries_;
    std::uint64_t id_;
    KeyCombination combination_;
};

} // namespace

HeadlessHotKeys::HeadlessHotKeys()
    : entries_(std::make_shared<Entries>())
{
}

std::unique_ptr<HotKeyRegistration> HeadlessHotKeys::registerHotKey(KeyCombination combination)
{
    const auto id = nextId_++;
    entries_->emplace(id, Entry{combination, nullptr, nullptr});
    return std::make_unique<Registration>(entries_, id, combination);
}

bool HeadlessHotKeys::press(KeyCombination combination) { return run(combination, true); }

bool HeadlessHotKeys::release(KeyCombination combination) { return run(combination, false); }

bool HeadlessHotKeys::run(KeyCombination combination, bool keyDown)
{
    // A handler may end registrations (its own included) while the event passes.
    const Entries snapshot = *entries_;
    bool reserved = false;
    for (const auto& [id, entry] : snapshot) {
        if (!sameKeys(entry.combination, combination) || !entries_->count(id))
            continue;
        reserved = true;
        if (auto handler = keyDown ? entry.keyDown : entry.keyUp)
            (*handler)();
    }
    return reserved;
}

std::vector<KeyCombination> HeadlessHotKeys::registered() const
{
    std::vector<KeyCombination> combinations;
    for (const auto& [id, entry] : *entries_)
        combinations.push_back(entry.combination);
    return combinations;
}

bool HeadlessHotKeys::isRegistered(KeyCombination combination) const
{
    for (const auto& [id, entry] : *entries_) {
        if (sameKeys(entry.combination, combination))
            return true;
    }
    return false;
}

} // namespace nuvlo::platform::headless
