// A runtime on a virtual clock with a fresh headless platform installed; both go with the test.
#pragma once

#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Support/RuntimeTestEnvironment.h"

namespace nuvlo::testing {

class PlatformTestEnvironment : public RuntimeTestEnvironment {
public:
    PlatformTestEnvironment();
    ~PlatformTestEnvironment();

    platform::headless::HeadlessPlatform& platform() { return *platform_; }

private:
    std::unique_ptr<platform::headless::HeadlessPlatform> platform_;
};

// A fixture for tests that use the platform's ports.
class PlatformTest : public ::testing::Test {
protected:
    PlatformTestEnvironment env;
    platform::headless::HeadlessPlatform& platform = env.platform();
};

} // namespace nuvlo::testing
