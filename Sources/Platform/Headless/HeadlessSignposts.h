// Signposts kept in memory; disabled until a test (the listening tool) enables them.
#pragma once

#include <mutex>
#include <vector>

#include "Platform/Signposts.h"

namespace nuvlo::platform::headless {

class HeadlessSignposts final : public Signposts {
public:
    bool isEnabled(const std::string& subsystem, const std::string& category) const override;
    void emit(SignpostEvent event) override;

    void setEnabled(bool enabled);
    std::vector<SignpostEvent> events() const;

private:
    mutable std::mutex mutex_;
    bool enabled_ = false;
    std::vector<SignpostEvent> events_;
};

} // namespace nuvlo::platform::headless
