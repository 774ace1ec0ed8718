// How much memory a piece of work holds and reserves at its peak, as the kernel counts it for the
// process.
#pragma once

#include <cstdint>
#include <functional>

namespace nuvlo::testing {

// What a decode may hold or reserve beyond its own pixels: the decoder's state and its libraries, and
// in a sanitizer build its shadow memory and quarantine (96 MiB seen under AddressSanitizer), far
// below the gigabytes a declared size would take.
constexpr std::int64_t decoderAllowanceMiB = 160;

struct PeakMiB {
    std::int64_t held;
    std::int64_t reserved;
};

// How much more memory the process held, and how much more address space it reserved, at its peak
// while `work` ran than before it, in MiB. A decoder may reserve a declared size without touching
// it, which only the reserved peak shows.
PeakMiB peakMiBDuring(const std::function<void()>& work);

} // namespace nuvlo::testing
