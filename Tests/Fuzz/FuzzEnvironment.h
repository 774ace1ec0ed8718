// The test runtime and headless platform a stateful fuzz target runs in, kept for all its inputs.
#pragma once

#include "Platform/Headless/HeadlessProcessInfo.h"
#include "Platform/Headless/HeadlessSystemLog.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::fuzz {

// The system log's echo over millions of inputs, which nobody reads.
class DiscardedOutput final : public platform::OutputStream {
public:
    void write(std::string_view) override {}
};

class FuzzEnvironment : public testing::PlatformTestEnvironment {
public:
    FuzzEnvironment()
        : PlatformTestEnvironment(std::make_shared<DiscardedOutput>())
    {
    }

    // Fires, one deadline at a time, what the input left waiting within `horizon`: time moves only
    // as far as those waits, so an input that leaves none does not move it.
    void fireWaitsWithin(runtime::Duration horizon)
    {
        const auto limit = clock().now() + horizon;
        settle();
        for (auto next = clock().nextDeadline(); next && *next <= limit; next = clock().nextDeadline())
            if (!fastForwardToNextDeadline(*next - clock().now()))
                return;
    }

    // Runs what the input left for the main thread and forgets the system log and the captured
    // standard streams, so nothing one input did piles up for the next (the headless platform
    // keeps every line).
    void finishInput()
    {
        runUntilIdle();
        platform().systemLog->clear();
        platform().processInfo->capturedOutput()->clear();
        platform().processInfo->capturedError()->clear();
    }
};

} // namespace nuvlo::fuzz
