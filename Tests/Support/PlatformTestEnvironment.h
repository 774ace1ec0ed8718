// A runtime on a virtual clock with a fresh headless platform installed; both go with the test.
#pragma once

#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::testing {

class PlatformTestEnvironment : public RuntimeTestEnvironment {
public:
    // The system log's lines are echoed to a captured stream unless another one is given.
    explicit PlatformTestEnvironment(std::shared_ptr<platform::OutputStream> logEcho =
                                         std::make_shared<platform::headless::CapturedOutputStream>());
    ~PlatformTestEnvironment();

    platform::headless::HeadlessPlatform& platform() { return *platform_; }
    // The test process's home folder: empty and private to this test.
    const std::filesystem::path& home() const { return home_.path(); }

private:
    TemporaryDirectory home_;
    TemporaryDirectory bundleFolder_;
    std::unique_ptr<platform::headless::HeadlessPlatform> platform_;
};

// A fixture for tests that use the platform's ports.
class PlatformTest : public ::testing::Test {
protected:
    PlatformTestEnvironment env;
    platform::headless::HeadlessPlatform& platform = env.platform();
};

} // namespace nuvlo::testing
