// The permission snapshot the setup windows decide on: each system answer as its status text,
// and every permission counted as required.
#include <gtest/gtest.h>

#include "App/Onboarding/SetupPermissionsStatusEvaluator.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::testing {
namespace {

using platform::audio::MicrophoneAuthorization;

struct PermissionCase {
    MicrophoneAuthorization microphone;
    bool accessibilityTrusted;
    bool inputMonitoringGranted;
    SetupPermissionsStatusSnapshot expected;
    bool allGranted;
};

using SetupPermissionsStatusEvaluatorTests = PlatformTest;

TEST_F(SetupPermissionsStatusEvaluatorTests, EachAnswerBecomesItsTextAndOnlyAllGrantedCountsAsGranted)
{
    const PermissionCase cases[] = {
        {MicrophoneAuthorization::authorized, true, true, {"granted", "granted", "granted"}, true},
        {MicrophoneAuthorization::notDetermined, true, true, {"not_determined", "granted", "granted"}, false},
        {MicrophoneAuthorization::restricted, true, true, {"denied", "granted", "granted"}, false},
        {MicrophoneAuthorization::denied, true, true, {"denied", "granted", "granted"}, false},
        {MicrophoneAuthorization::authorized, false, true, {"granted", "denied", "granted"}, false},
        {MicrophoneAuthorization::authorized, true, false, {"granted", "granted", "denied"}, false},
    };
    for (const auto& the : cases) {
        platform.microphonePermission->setStatus(the.microphone);
        platform.accessibility->setTrusted(the.accessibilityTrusted);
        platform.keyEvents->setInputMonitoringGranted(the.inputMonitoringGranted);
        const auto status = SetupPermissionsStatusEvaluator::currentStatus();
        SCOPED_TRACE(status.microphone + " " + status.accessibility + " " + status.inputMonitoring);
        EXPECT_EQ(status, the.expected);
        EXPECT_EQ(status.allRequiredPermissionsGranted(), the.allGranted);
        // The input-monitoring check leaves no monitor behind.
        EXPECT_EQ(platform.keyEvents->globalMonitorCount(), 0u);
    }
}

} // namespace
} // namespace nuvlo::testing
