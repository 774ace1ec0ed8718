// The test runtime and headless platform a stateful fuzz target runs in, kept for all its inputs.
#pragma once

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

    // Runs what the input left for the main thread and forgets the system log, so nothing one
    // input did piles up for the next (the headless log keeps every entry).
    void finishInput()
    {
        runUntilIdle();
        platform().systemLog->clear();
    }
};

} // namespace nuvlo::fuzz
