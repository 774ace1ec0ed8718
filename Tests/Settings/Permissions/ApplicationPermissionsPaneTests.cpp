// The application-permissions pane: the init and snapshots with the five camelCase statuses, each
// kind's request and its snapshot, System Settings, malformed and unknown asks, and a microphone
// answer that arrives after the window closed.
#include <boost/json/serialize.hpp>

#include "Platform/JSON/JSONParser.h"
#include "Settings/SettingsShellTest.h"

namespace nuvlo::testing {
namespace {

using platform::audio::MicrophoneAuthorization;

constexpr auto paneHandler = "nuvloPermissionsApplicationBridge";
constexpr auto pageObject = "nuvloPermissionsApplication";

class ApplicationPermissionsPane : public SettingsShellTest {
protected:
    ApplicationPermissionsPane()
    {
        platform->microphonePermission->setStatus(MicrophoneAuthorization::notDetermined);
        platform->accessibility->setTrusted(false);
        platform->keyEvents->setInputMonitoringGranted(true);
        platform->screenCapture->setAccessGranted(false);
        shell().show();
        drive();
        takeEvents(pageObject);
    }

    // The events the ask brought, as JSON texts.
    std::vector<std::string> ask(boost::json::object body)
    {
        post(paneHandler, std::move(body));
        drive();
        return events();
    }

    std::vector<std::string> events()
    {
        std::vector<std::string> texts;
        for (const auto& event : takeEvents(pageObject))
            texts.push_back(boost::json::serialize(event));
        return texts;
    }

    static std::string snapshotWith(std::string_view microphone) { return boost::json::serialize(stateWith(microphone)); }

    static boost::json::object stateWith(std::string_view microphone)
    {
        return {{"type", "snapshot"},
                {"permissions", boost::json::object{{"microphone", microphone},
                                                    {"accessibility", "denied"},
                                                    {"inputMonitoring", "granted"},
                                                    {"screenRecording", "denied"},
                                                    {"appleEvents", "not_determined"}}}};
    }

    static std::string success(std::string_view requestId)
    {
        return boost::json::serialize(boost::json::object{{"type", "intentResult"}, {"requestId", requestId}, {"status", "success"}});
    }
};

TEST_F(ApplicationPermissionsPane, OnlyProtocolVersionOneGetsTheInit)
{
    for (const auto& version : {boost::json::value(2), boost::json::value("1")})
        EXPECT_TRUE(ask({{"type", "reactReady"}, {"protocolVersion", version}}).empty()) << version;
    const auto events = ask({{"type", "reactReady"}, {"protocolVersion", 1}});
    ASSERT_EQ(events.size(), 1u);
    auto expected = stateWith("not_determined");
    expected["type"] = "init";
    expected["protocolVersion"] = 1;
    EXPECT_EQ(json::parse(events[0]), expected);
}

TEST_F(ApplicationPermissionsPane, AStatusRequestSendsTheSnapshotThenSuccessWithoutMessage)
{
    EXPECT_EQ(ask({{"type", "requestPermissionStatus"}, {"requestId", "r1"}}),
              (std::vector{snapshotWith("not_determined"), success("r1")}));
    EXPECT_TRUE(ask({{"type", "requestPermissionStatus"}}).empty());
    EXPECT_TRUE(ask({{"type", "requestPermissionStatus"}, {"requestId", 7}}).empty());
    EXPECT_TRUE(ask({{"type", "somethingElse"}, {"requestId", "r2"}}).empty());
}

TEST_F(ApplicationPermissionsPane, EachRequestAsksTheSystemAndTheSnapshotFollowsAtOnce)
{
    EXPECT_EQ(ask({{"type", "requestPermission"}, {"requestId", "a"}, {"kind", "accessibility"}}),
              (std::vector{snapshotWith("not_determined"), success("a")}));
    EXPECT_EQ(platform->accessibility->promptsShown(), 1);

    EXPECT_EQ(ask({{"type", "requestPermission"}, {"requestId", "i"}, {"kind", "input_monitoring"}}),
              (std::vector{snapshotWith("not_determined"), success("i")}));
    EXPECT_EQ(platform->workspace->openedURLs().back(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent");

    EXPECT_EQ(ask({{"type", "requestPermission"}, {"requestId", "s"}, {"kind", "screen_recording"}}),
              (std::vector{snapshotWith("not_determined"), success("s")}));

    // The microphone's snapshot waits for the user's answer.
    EXPECT_TRUE(ask({{"type", "requestPermission"}, {"requestId", "m"}, {"kind", "microphone"}}).empty());
    EXPECT_EQ(platform->microphonePermission->pendingRequestCount(), 1);
    platform->microphonePermission->answer(true);
    drive();
    EXPECT_EQ(events(), (std::vector{snapshotWith("granted"), success("m")}));
}

TEST_F(ApplicationPermissionsPane, AnUnknownKindIsOneErrorWithoutASnapshot)
{
    const auto unrecognized = boost::json::serialize(boost::json::object{
        {"type", "intentResult"}, {"requestId", "x"}, {"status", "error"}, {"message", "Unrecognized permission kind."}});
    const auto opened = platform->workspace->openedURLs().size();
    for (const auto* type : {"requestPermission", "openSystemSettings"})
        EXPECT_EQ(ask({{"type", type}, {"requestId", "x"}, {"kind", "camera"}}), std::vector{unrecognized}) << type;
    EXPECT_EQ(platform->workspace->openedURLs().size(), opened);
    EXPECT_EQ(platform->accessibility->promptsShown(), 0);
}

TEST_F(ApplicationPermissionsPane, OpeningSystemSettingsShowsThePaneOrSaysItCouldNot)
{
    EXPECT_EQ(ask({{"type", "openSystemSettings"}, {"requestId", "o"}, {"kind", "screen_recording"}}),
              (std::vector{snapshotWith("not_determined"), success("o")}));
    EXPECT_EQ(platform->workspace->openedURLs().back(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");

    platform->workspace->setOpenPolicy([](const std::string&) { return false; });
    const boost::json::object refused{
        {"type", "intentResult"}, {"requestId", "o2"}, {"status", "error"}, {"message", "Unable to open System Settings."}};
    EXPECT_EQ(ask({{"type", "openSystemSettings"}, {"requestId", "o2"}, {"kind", "microphone"}}),
              std::vector{boost::json::serialize(refused)});
}

TEST_F(ApplicationPermissionsPane, AMicrophoneAnswerAfterTheWindowClosedSendsNothing)
{
    EXPECT_TRUE(ask({{"type", "requestPermission"}, {"requestId", "m"}, {"kind", "microphone"}}).empty());
    shell().window()->close();
    drive();
    events();
    platform->microphonePermission->answer(false);
    drive();
    EXPECT_TRUE(events().empty());
}

} // namespace
} // namespace nuvlo::testing
