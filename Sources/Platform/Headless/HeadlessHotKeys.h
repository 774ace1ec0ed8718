// Global hot keys in memory. Tests play the user pressing and releasing a combination anywhere
// on the system, and read which combinations are reserved.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Platform/HotKeys.h"

namespace nuvlo::platform::headless {

class HeadlessHotKeys final : public HotKeys {
public:
    HeadlessHotKeys();

    std::unique_ptr<HotKeyRegistration> registerHotKey(KeyCombination combination) override;

    // Runs the key-down (key-up) handlers of every live registration of the combination, in the
    // order they were made. True when a registration reserves it (the event goes nowhere else).
    bool press(KeyCombination combination);
    bool release(KeyCombination combination);
    // The combinations of the live registrations, oldest first.
    std::vector<KeyCombination> registered() const;
    bool isRegistered(KeyCombination combination) const;

    struct Entry {
        KeyCombination combination;
        std::shared_ptr<std::function<void()>> keyDown;
        std::shared_ptr<std::function<void()>> keyUp;
    };
    using Entries = std::map<std::uint64_t, Entry>;

private:
    bool run(KeyCombination combination, bool keyDown);

    std::shared_ptr<Entries> entries_;
    std::uint64_t nextId_ = 1;
};

} // namespace nuvlo::platform::headless
