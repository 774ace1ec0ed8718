// System sounds with no speaker behind them: a set of known names (the system's usual ones at
// first) and the names played, in order.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "Platform/SystemSounds.h"

namespace nuvlo::platform::headless {

class HeadlessSystemSounds final : public SystemSounds {
public:
    HeadlessSystemSounds();

    bool play(std::string_view name) override;

    void removeSound(const std::string& name) { names_.erase(name); }
    const std::vector<std::string>& played() const { return played_; }

private:
    std::set<std::string, std::less<>> names_;
    std::vector<std::string> played_;
};

} // namespace nuvlo::platform::headless
