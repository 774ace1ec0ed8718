// Where the blocks of one source go on the recording clock. A block starts at the clock's reading
// when its first sample was captured; one whose capture follows the last block's within one
// block's length starts where that one was placed to end, so jitter and a settling rate estimate
// open no gap, and a later one is a real gap of the capture and jumps to its capture time. No
// block starts before the last one ended. Used by one thread at a time.
#pragma once

#include <optional>

namespace nuvlo::meeting {

class CaptureTimeline {
public:
    // The start of a block of `seconds` whose first sample was captured at `capturedStart`.
    double place(double capturedStart, double seconds);
    // The start of a block that follows the last one with no capture time of its own (a
    // converter's tail).
    double follow(double seconds);

private:
    struct Block {
        double capturedEnd = 0;
        double placedEnd = 0;
        double seconds = 0;
    };
    std::optional<Block> last_;
};

} // namespace nuvlo::meeting
