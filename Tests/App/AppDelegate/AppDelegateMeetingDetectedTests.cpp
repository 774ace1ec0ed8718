// The delegate's side of detected meetings: a meeting set to start by itself launches at once,
// starting or dismissing a card tells the backend, and only web or call join links are opened.
#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/MeetingDetection/DetectedMeetingInfo.h"

namespace nuvlo {
namespace {

constexpr const char* dismissPath = "/meeting-detection/prompt/dismiss";

class AppDelegateMeetingDetected : public testing::AppDelegateTest {
protected:
    AppDelegateMeetingDetected()
    {
        launch();
        run(client().updatePortAndCheckStatus());
        backend->script("POST", dismissPath, {testing::ScriptedAnswer::json(200, R"({"status":"success"})")});
    }

    void detect(const std::string& key, const std::string& mode, const std::string& joinURL = "")
    {
        boost::json::object meeting{{"prompt_key", key}, {"mode", mode}, {"app_name", "Talk"}, {"bundle_id", "com.example.talk"}};
        if (!joinURL.empty())
            meeting["calendar_join_url"] = joinURL;
        platform->notifications->post("NuvloMeetingDetectedWSEvent", {{"event_type", "meeting_detected"}, {"meeting", meeting}});
        env.runUntilIdle();
    }

    // The bodies the backend was told, once `count` have arrived.
    std::vector<boost::json::object> reports(std::size_t count)
    {
        EXPECT_TRUE(env.runUntil([&] { return requestsTo(dismissPath).size() >= count; }));
        std::vector<boost::json::object> bodies;
        for (const auto& request : requestsTo(dismissPath))
            bodies.push_back(json::parse(request.body).as_object());
        return bodies;
    }
};

TEST_F(AppDelegateMeetingDetected, AMeetingSetToStartByItselfLaunchesAtOnceOpeningOnlyWebOrCallLinks)
{
    detect("a1", "auto_start", "file:///x");
    detect("a2", "auto_start", "javascript://zoom.us/x");
    detect("a3", "auto_start", "https://zoom.us/j/1");
    detect("a4", "auto_start", "zoommtg://zoom.us/join?confno=1");
    EXPECT_FALSE(delegate->meetingDetectedMiniPanelController);
    EXPECT_EQ(platform->workspace->openedURLs(),
              (std::vector<std::string>{"https://zoom.us/j/1", "zoommtg://zoom.us/join?confno=1"}));
    const auto told = reports(4);
    ASSERT_EQ(told.size(), 4u);
    EXPECT_EQ(told[0], (boost::json::object{{"prompt_key", "a1"}, {"joined", true}}));
}

TEST_F(AppDelegateMeetingDetected, StartingOrDismissingACardTellsTheBackendWhetherItWasJoined)
{
    detect("k1", "prompt");
    detect("k2", "prompt");
    ASSERT_TRUE(delegate->meetingDetectedMiniPanelController);
    auto& controller = *delegate->meetingDetectedMiniPanelController;
    ASSERT_EQ(controller.meetings.size(), 2u);
    controller.onStart(controller.meetings[0]);
    controller.onDismissMeeting(controller.meetings[1]);
    const auto told = reports(2);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], (boost::json::object{{"prompt_key", "k1"}, {"joined", true}}));
    EXPECT_EQ(told[1], (boost::json::object{{"prompt_key", "k2"}, {"joined", false}}));
}

TEST_F(AppDelegateMeetingDetected, AMeetingWithoutAnApplicationNameGivesNoCard)
{
    platform->notifications->post("NuvloMeetingDetectedWSEvent",
                                  {{"event_type", "meeting_detected"}, {"meeting", {{"prompt_key", "k"}, {"app_name", 5}}}});
    env.runUntilIdle();
    EXPECT_FALSE(delegate->meetingDetectedMiniPanelController);
}

} // namespace
} // namespace nuvlo
