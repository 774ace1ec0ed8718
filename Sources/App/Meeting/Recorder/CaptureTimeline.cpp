#include "App/Meeting/Recorder/CaptureTimeline.h"

#include <algorithm>

namespace nuvlo::meeting {

double CaptureTimeline::place(double capturedStart, double seconds)
{
    capturedStart = std::max(0.0, capturedStart);
    double start = capturedStart;
    if (last_) {
        // Compared with the capture's own times, so that what abutting has moved adds up to no gap.
        const bool follows = capturedStart <= last_->capturedEnd + std::max(seconds, last_->seconds) + 1e-9;
        start = follows ? last_->placedEnd : std::max(capturedStart, last_->placedEnd);
    }
    last_ = Block{capturedStart + seconds, start + seconds, seconds};
    return start;
}

double CaptureTimeline::follow(double seconds)
{
    if (!last_) {
        last_ = Block{seconds, seconds, seconds};
        return 0;
    }
    const double start = last_->placedEnd;
    last_ = Block{last_->capturedEnd + seconds, start + seconds, std::max(seconds, last_->seconds)};
    return start;
}

} // namespace nuvlo::meeting
