#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Services/Capture/CaptureEligibilityMonitor.h"
#include "Support/EventSocketTest.h"
#include "Services/EventSocket/WebSocketService_AgentTask.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class WebSocketServiceCaptureRequest : public EventSocketTest {
protected:
    WebSocketServiceCaptureRequest()
    {
        monitor().defaultsReader = [this]() -> boost::asio::awaitable<CaptureEligibilityMonitor::Defaults> {
            ++defaultsReads;
            co_return CaptureEligibilityMonitor::Defaults{120, 5};
        };
    }

    CaptureEligibilityMonitor& monitor() { return service().agentTask().captureEligibility(); }

    // Routes the request and returns the body the backend received for it.
    boost::json::object answerTo(const std::string& request)
    {
        const auto before = requestsTo("/capture/capture-response").size();
        service().route(json::parse(request).as_object());
        waitFor([&] { return requestsTo("/capture/capture-response").size() > before; });
        const auto posted = requestsTo("/capture/capture-response").back();
        EXPECT_EQ(posted.method, "POST");
        EXPECT_EQ(posted.headers.get("Content-Type"), "application/json");
        return json::parse(posted.body).as_object();
    }

    // The answer without its timestamp, which is checked on its own.
    static boost::json::object withoutTimestamp(boost::json::object answer)
    {
        EXPECT_TRUE(answer.at("timestamp").is_int64());
        answer.erase("timestamp");
        return answer;
    }

    static boost::json::object object(std::string_view text) { return json::parse(text).as_object(); }

    int defaultsReads = 0;
    static platform::WindowScreenshot screenshot(bool success, std::optional<std::string> imagePath, std::string appName,
                                                 std::optional<std::string> error = std::nullopt)
    {
        platform::WindowScreenshot shot;
        shot.success = success;
        shot.imagePath = std::move(imagePath);
        shot.appName = std::move(appName);
        shot.error = std::move(error);
        return shot;
    }

    platform::WindowScreenshot captured = [] {
        auto shot = screenshot(true, "/tmp/shot.png", "Safari");
        shot.windowTitle = "Docs";
        shot.bundleIdentifier = "com.apple.Safari";
        shot.perceptualHash = "ab12";
        return shot;
    }();
};

TEST_F(WebSocketServiceCaptureRequest, AnAutomaticCaptureWhileLockedIsRefusedWithoutCapturing)
{
    platform->sessionState->setScreenLocked(true);
    const auto answer = answerTo(
        R"({"event_type":"capture_request","request_id":"r1","capture_reason":"automatic activity capture"})");
    const auto expectedMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          env.clock().wallNow().time_since_epoch())
                                          .count();
    EXPECT_EQ(answer.at("timestamp"), expectedMilliseconds);
    EXPECT_EQ(withoutTimestamp(answer), object(R"({"request_id":"r1","success":false,"policy_skipped":true,
        "policy_reason":"session_locked","image_path":null,"app_name":"Unknown","window_title":"","bundle_id":null,
        "capture_method":"native_window_eligibility_gate","has_image":false})"));
    EXPECT_EQ(platform->screenCapture->frontmostCaptureCount(), 0);
    EXPECT_TRUE(monitor().hasFetchedDefaults);
    EXPECT_EQ(defaultsReads, 1);
}

TEST_F(WebSocketServiceCaptureRequest, TheGateNamesEachReason)
{
    auto& session = *platform->sessionState;
    monitor().hasFetchedDefaults = true;
    monitor().setDefaults({60, 5});
    const auto reason = [&] { return monitor().currentIneligibilityReason(); };
    EXPECT_EQ(reason(), std::nullopt);
    session.setIdleTime(60s);
    EXPECT_EQ(reason(), "idle");
    session.setLastWakeOrUnlock(env.clock().now() - 4s);
    EXPECT_EQ(reason(), "post_wake_grace");
    session.setDisplayAsleep(true);
    EXPECT_EQ(reason(), "display_asleep");
    session.setScreenSaverRunning(true);
    EXPECT_EQ(reason(), "session_locked");
    session = {};
    session.setLastWakeOrUnlock(env.clock().now() - 5s);
    EXPECT_EQ(reason(), std::nullopt);
    monitor().setDefaults({-1, -1});
    session.setIdleTime(1h);
    EXPECT_EQ(reason(), std::nullopt);
}

TEST_F(WebSocketServiceCaptureRequest, AnAutomaticCaptureHonoursTheExclusionsAndAnOnDemandOneDoesNot)
{
    platform->screenCapture->setFrontmostApplicationBundleID("com.Secret.App");
    platform->screenCapture->scriptResults({captured});
    const std::string policy = R"("capture_policy":{"excluded_bundle_ids":["  com.secret.app ","",7]})";
    const auto skipped = answerTo(R"({"event_type":"capture_request","request_id":"r2",)"
                                  R"("capture_reason":"automatic activity capture",)" + policy + "}");
    EXPECT_EQ(withoutTimestamp(skipped), object(R"({"request_id":"r2","success":false,"policy_skipped":true,
        "policy_reason":"excluded_app","image_path":null,"app_name":"","window_title":"",
        "bundle_id":"com.Secret.App","capture_method":"native_window_policy","has_image":false})"));
    EXPECT_EQ(platform->screenCapture->frontmostCaptureCount(), 0);

    for (const auto* reason : {"Automatic Activity Capture", "agent task"}) {
        SCOPED_TRACE(reason);
        const auto answer = answerTo(std::string(R"({"event_type":"capture_request","request_id":"r3","capture_reason":")")
                                     + reason + R"(",)" + policy + "}");
        EXPECT_EQ(withoutTimestamp(answer), object(R"({"request_id":"r3","success":true,"image_path":"/tmp/shot.png",
            "app_name":"Safari","window_title":"Docs","bundle_id":"com.apple.Safari","perceptual_hash":"ab12",
            "capture_method":"native_window_service","has_image":true})"));
    }
    EXPECT_EQ(platform->screenCapture->frontmostCaptureCount(), 2);
}

TEST_F(WebSocketServiceCaptureRequest, ANamedWindowIsCapturedInsteadOfTheActiveOneWhenItIsValid)
{
    platform->screenCapture->scriptResults({captured});
    answerTo(R"({"event_type":"capture_request","request_id":"w","window_target":{"owner_name":"Google Chrome",)"
             R"("title":"Inbox","bounds":{"x":10,"y":20.5,"width":800,"height":600}}})");
    ASSERT_EQ(platform->screenCapture->capturedWindows().size(), 1u);
    EXPECT_EQ(platform->screenCapture->capturedWindows()[0],
              (platform::WindowDescription{"Google Chrome", {{10, 20.5}, {800, 600}}, "Inbox"}));

    for (const auto* target : {R"({"owner_name":"Chrome","bounds":{"x":0,"y":0,"width":0,"height":600}})",
                               R"({"owner_name":"  ","bounds":{"x":0,"y":0,"width":5,"height":5}})",
                               R"({"owner_name":"Chrome","bounds":{"x":"0","y":0,"width":5,"height":5}})", R"("Chrome")"}) {
        SCOPED_TRACE(target);
        answerTo(std::string(R"({"event_type":"capture_request","request_id":"w","window_target":)") + target + "}");
    }
    EXPECT_EQ(platform->screenCapture->capturedWindows().size(), 1u);
    EXPECT_EQ(platform->screenCapture->frontmostCaptureCount(), 4);
}

TEST_F(WebSocketServiceCaptureRequest, FailedCapturesAreAnsweredWithTheirError)
{
    platform->screenCapture->scriptResults(
        {screenshot(true, std::nullopt, "Finder"), screenshot(false, std::nullopt, "", "denied")});
    const std::string request = R"({"event_type":"capture_request","request_id":"f"})";
    EXPECT_EQ(withoutTimestamp(answerTo(request)), object(R"({"request_id":"f","success":false,"image_path":null,
        "app_name":"Finder","window_title":"Unknown","capture_method":"native_window_service_failed","has_image":false,
        "error":"Unknown capture error"})"));
    EXPECT_EQ(withoutTimestamp(answerTo(request)), object(R"({"request_id":"f","success":false,"image_path":null,
        "app_name":"Unknown","window_title":"Unknown","capture_method":"native_window_service_failed","has_image":false,
        "error":"denied"})"));
}

TEST_F(WebSocketServiceCaptureRequest, ARequestWithoutAStringIdIsIgnored)
{
    platform->screenCapture->scriptResults({captured});
    service().route(object(R"({"event_type":"capture_request","request_id":5})"));
    service().route(object(R"({"event_type":"capture_request"})"));
    answerTo(R"({"event_type":"capture_request","request_id":"last"})");
    const auto posted = requestsTo("/capture/capture-response");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(json::parse(posted[0].body).at("request_id"), "last");
    EXPECT_EQ(platform->screenCapture->frontmostCaptureCount(), 1);
}

} // namespace
} // namespace nuvlo::testing
