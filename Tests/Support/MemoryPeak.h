// How much more memory the process held, and how much more address space it reserved, at its peak
// while some work ran than before it.
#pragma once

#include <cstdint>
#include <functional>

namespace nuvlo::testing {

struct PeakMiB {
    std::int64_t held;
    std::int64_t reserved;
};

// In MiB. A decoder may reserve a declared size without touching it, which only the reserved peak
// shows. The kernel keeps that peak since the process started, so the gap to what is reserved now
// is first taken up by a mapping that holds no memory: any growth during `work` then raises the
// peak.
PeakMiB peakMiBDuring(const std::function<void()>& work);

} // namespace nuvlo::testing
