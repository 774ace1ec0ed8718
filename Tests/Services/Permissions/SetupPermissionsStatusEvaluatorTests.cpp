// The permission snapshot the setup windows decide on: each system answer as its status text,
// every one of the five counted as required, and the page's snake_case form.
#include <gtest/gtest.h>

#include "Services/Permissions/SetupPermissionsStatusEvaluator.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::testing {
namespace {

using platform::audio::MicrophoneAuthorization;

class SetupPermissionsStatusEvaluatorTests : public PlatformTest {
protected:
    SetupPermissionsStatusEvaluatorTests() { grantAll(); }
    void grantAll()
    {
        platform.microphonePermission->setStatus(MicrophoneAuthorization::authorized);
        platform.accessibility->setTrusted(true);
        platform.keyEvents->setInputMonitoringGranted(true);
        platform.screenCapture->setAccessGranted(true);
        appleEventsAnswer({.boolean = true});
    }
    void appleEventsAnswer(platform::ScriptResult result) { platform.scriptInterpreter->scriptResults({std::move(result)}); }
    static platform::ScriptResult appleEventsError(boost::json::value number)
    {
        return {.error = boost::json::object{{"NSAppleScriptErrorNumber", std::move(number)}}};
    }
};

TEST_F(SetupPermissionsStatusEvaluatorTests, EachAnswerBecomesItsTextAndOnlyAllFiveGrantedCount)
{
    const auto all = SetupPermissionsStatusEvaluator::currentStatus();
    EXPECT_EQ(all, (SetupPermissionsStatusSnapshot{"granted", "granted", "granted", "granted", "granted"}));
    EXPECT_TRUE(all.allRequiredPermissionsGranted());
    EXPECT_EQ(platform.scriptInterpreter->sourcesRun().back(), "tell application \"System Events\" to return true");

    struct Case {
        const char* name;
        std::function<void()> change;
        std::string SetupPermissionsStatusSnapshot::*field;
        const char* text;
    };
    const std::vector<Case> cases{
        {"microphone never asked", [&] { platform.microphonePermission->setStatus(MicrophoneAuthorization::notDetermined); },
         &SetupPermissionsStatusSnapshot::microphone, "not_determined"},
        {"microphone restricted", [&] { platform.microphonePermission->setStatus(MicrophoneAuthorization::restricted); },
         &SetupPermissionsStatusSnapshot::microphone, "denied"},
        {"accessibility", [&] { platform.accessibility->setTrusted(false); }, &SetupPermissionsStatusSnapshot::accessibility, "denied"},
        {"input monitoring", [&] { platform.keyEvents->setInputMonitoringGranted(false); },
         &SetupPermissionsStatusSnapshot::inputMonitoring, "denied"},
        {"screen recording", [&] { platform.screenCapture->setAccessGranted(false); },
         &SetupPermissionsStatusSnapshot::screenRecording, "denied"},
        {"apple events not permitted", [&] { appleEventsAnswer(appleEventsError(-1743)); },
         &SetupPermissionsStatusSnapshot::appleEvents, "denied"},
        {"apple events undecided", [&] { appleEventsAnswer(appleEventsError(-1744)); },
         &SetupPermissionsStatusSnapshot::appleEvents, "not_determined"},
        {"apple events error without a number", [&] { appleEventsAnswer({.error = boost::json::object{}}); },
         &SetupPermissionsStatusSnapshot::appleEvents, "not_determined"},
        {"apple events answered false", [&] { appleEventsAnswer({.boolean = false}); },
         &SetupPermissionsStatusSnapshot::appleEvents, "not_determined"},
        {"apple events answered no Boolean", [&] { appleEventsAnswer({.text = std::string("true")}); },
         &SetupPermissionsStatusSnapshot::appleEvents, "not_determined"},
        {"apple events script that cannot be built", [&] { appleEventsAnswer({.notBuilt = true}); },
         &SetupPermissionsStatusSnapshot::appleEvents, "unknown"},
    };
    for (const auto& c : cases) {
        grantAll();
        c.change();
        auto expected = all;
        expected.*c.field = c.text;
        const auto status = SetupPermissionsStatusEvaluator::currentStatus();
        EXPECT_EQ(status, expected) << c.name;
        EXPECT_FALSE(status.allRequiredPermissionsGranted()) << c.name;
        // The input-monitoring check leaves no monitor behind.
        EXPECT_EQ(platform.keyEvents->globalMonitorCount(), 0u);
    }
}

TEST_F(SetupPermissionsStatusEvaluatorTests, ThePagesReadTheFiveFieldsUnderSnakeCaseNames)
{
    const SetupPermissionsStatusSnapshot snapshot{"granted", "denied", "not_determined", "unknown", "denied"};
    EXPECT_EQ(snapshot.bridgePayload(), (boost::json::object{{"microphone", "granted"},
                                                             {"accessibility", "denied"},
                                                             {"input_monitoring", "not_determined"},
                                                             {"screen_recording", "unknown"},
                                                             {"apple_events", "denied"}}));
}

} // namespace
} // namespace nuvlo::testing
