#include "Models/TranscriptionModelUnloadDelay.h"

#include <algorithm>

namespace nuvlo {

namespace {

using Delay = TranscriptionModelUnloadDelay;

constexpr std::array<std::int64_t, 9> kSeconds = {0, 5, 30, 60, 120, 300, 600, 1800, 3600};

} // namespace

const std::array<TranscriptionModelUnloadDelay, 9>& allTranscriptionModelUnloadDelays()
{
    static constexpr std::array<Delay, 9> all = {Delay::immediately, Delay::seconds5, Delay::seconds30,
                                                 Delay::minutes1,    Delay::minutes2, Delay::minutes5,
                                                 Delay::minutes10,   Delay::minutes30, Delay::hours1};
    return all;
}

std::int64_t rawValue(TranscriptionModelUnloadDelay delay) { return kSeconds[static_cast<std::size_t>(delay)]; }

std::optional<TranscriptionModelUnloadDelay> transcriptionModelUnloadDelay(std::int64_t seconds)
{
    const auto found = std::find(kSeconds.begin(), kSeconds.end(), seconds);
    if (found == kSeconds.end())
        return std::nullopt;
    return static_cast<Delay>(found - kSeconds.begin());
}

} // namespace nuvlo
