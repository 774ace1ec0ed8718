#include <gtest/gtest.h>

#include <fstream>

#include "Platform/Bitmap.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/Capture/CaptureEligibilityMonitor.h"
#include "Support/EventSocketTest.h"
#include "Support/FakeCaptureTools.h"
#include "Services/EventSocket/WebSocketService_AgentTask.h"
#include "Support/StandInBackend/ScriptedAnswer.h"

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

    // The stand-in script runner answers as the frontmost-window script would for Safari, with a
    // real PNG whose rows all fall from left to right.
    void safariInFront()
    {
        std::vector<platform::Pixel> pixels;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 9; ++x)
                pixels.push_back({std::uint8_t(250 - 20 * x), std::uint8_t(250 - 20 * x), std::uint8_t(250 - 20 * x), 255});
        std::ofstream(shot, std::ios::binary) << platform::Bitmap::make(9, 8, std::move(pixels))->pngImage()->data;
        tools.scriptRunner("case \"$2\" in *'{\"com.secret.app\"}'*) echo 'Secret||com.Secret.App|policy_skip:excluded_app';;"
                           " *) echo 'Safari|Docs|com.apple.Safari|" + shot + "';; esac");
    }

    const std::string shot = (home.path() / "shot.png").string();
    FakeCaptureTools tools{home.path()};
};

// The session changes before anything asks the gate: its first request is judged as every later one.
using CaptureGateFromLaunch = EventSocketTest;

TEST_F(CaptureGateFromLaunch, AnAutomaticCapture2sAfterAReturnBeforeTheGatesFirstUseIsHeldBackForTheGrace)
{
    auto& session = *platform->sessionState;
    using Return = std::pair<std::string_view, std::function<void()>>;
    const Return returns[] = {
        {"an unlock", [&] { session.setScreenLocked(true); session.setScreenLocked(false); }},
        {"the screen saver's end", [&] { session.setScreenSaverRunning(true); session.setScreenSaverRunning(false); }},
        {"the displays' wake", [&] { session.setDisplayAsleep(true); session.setDisplayAsleep(false); }},
    };
    // The client finds the stand-in's port.
    service();
    for (const auto& [name, comeBack] : returns) {
        SCOPED_TRACE(name);
        comeBack();
        env.fastForwardBy(2s);
        const auto before = requestsTo("/capture/capture-response").size();
        const auto socket = std::make_shared<WebSocketService>(client());
        socket->route(
            json::parse(R"({"event_type":"capture_request","request_id":"r1","capture_reason":"automatic activity capture"})")
                .as_object());
        waitFor([&] { return requestsTo("/capture/capture-response").size() > before; });
        const auto answer = json::parse(requestsTo("/capture/capture-response").back().body).as_object();
        const auto* reason = answer.if_contains("policy_reason");
        EXPECT_TRUE(reason && *reason == "post_wake_grace") << json::write(answer);
        env.fastForwardBy(10s);
    }
}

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
    EXPECT_EQ(tools.scriptRunnerRuns(), 0);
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
    session.setScreenLocked(true);
    session.setScreenLocked(false);
    env.fastForwardBy(4s);
    EXPECT_EQ(reason(), "post_wake_grace");
    session.setDisplayAsleep(true);
    EXPECT_EQ(reason(), "display_asleep");
    session.setScreenSaverRunning(true);
    EXPECT_EQ(reason(), "session_locked");
    session.setScreenSaverRunning(false);
    session.setDisplayAsleep(false);
    session.setIdleTime(0s);
    env.fastForwardBy(5s);
    EXPECT_EQ(reason(), std::nullopt);
    monitor().setDefaults({-1, -1});
    session.setIdleTime(1h);
    EXPECT_EQ(reason(), std::nullopt);
}

TEST_F(WebSocketServiceCaptureRequest, AnAutomaticCaptureHonoursTheExclusionsAndAnOnDemandOneDoesNot)
{
    safariInFront();
    const std::string policy = R"("capture_policy":{"excluded_bundle_ids":["  com.secret.app ","",7]})";
    const auto skipped = answerTo(R"({"event_type":"capture_request","request_id":"r2",)"
                                  R"("capture_reason":"automatic activity capture",)" + policy + "}");
    EXPECT_EQ(withoutTimestamp(skipped), object(R"({"request_id":"r2","success":false,"policy_skipped":true,
        "policy_reason":"excluded_app","image_path":null,"app_name":"Secret","window_title":"",
        "bundle_id":"com.Secret.App","capture_method":"native_window_policy","has_image":false})"));

    for (const auto* reason : {"Automatic Activity Capture", "agent task"}) {
        SCOPED_TRACE(reason);
        const auto answer = answerTo(std::string(R"({"event_type":"capture_request","request_id":"r3","capture_reason":")")
                                     + reason + R"(",)" + policy + "}");
        EXPECT_EQ(withoutTimestamp(answer), object(R"({"request_id":"r3","success":true,"image_path":")" + shot + R"(",
            "app_name":"Safari","window_title":"Docs","bundle_id":"com.apple.Safari","perceptual_hash":"ffffffffffffffff",
            "capture_method":"native_window_service","has_image":true})"));
    }
    EXPECT_EQ(tools.scriptRunnerRuns(), 3);
}

TEST_F(WebSocketServiceCaptureRequest, ACaptureRequestOnTheSocketIsAnsweredWithTheImagesHash)
{
    safariInFront();
    connect();
    receive(R"({"event_type":"capture_request","request_id":"ws","capture_reason":"agent task"})");
    waitFor([&] { return !requestsTo("/capture/capture-response").empty(); });
    const auto answer = json::parse(requestsTo("/capture/capture-response").back().body);
    EXPECT_EQ(answer.at("success"), true);
    EXPECT_EQ(answer.at("perceptual_hash"), "ffffffffffffffff");
}

TEST_F(WebSocketServiceCaptureRequest, ANamedWindowIsCapturedInsteadOfTheActiveOneWhenItIsValid)
{
    safariInFront();
    platform->screenCapture->setOnScreenWindows(
        {{.ownerPID = 9, .name = "Inbox", .ownerName = "Google Chrome", .windowNumber = 31, .bounds = {{10, 20.5}, {800, 600}}}});
    tools.screenCaptureTool("for last; do :; done; cp '" + shot + "' \"$last\"; head -c 2000 /dev/zero >> \"$last\"");
    const auto captured = answerTo(R"({"event_type":"capture_request","request_id":"w","window_target":{"owner_name":"Google Chrome",)"
                                   R"("title":"Inbox","bounds":{"x":10,"y":20.5,"width":800,"height":600}}})");
    EXPECT_EQ(captured.at("app_name"), "Google Chrome");
    EXPECT_EQ(captured.at("window_title"), "Inbox");
    EXPECT_TRUE(tools.lastScreenCaptureToolArguments().starts_with("-x -o -l 31 ")) << tools.lastScreenCaptureToolArguments();

    for (const auto* target : {R"({"owner_name":"Chrome","bounds":{"x":0,"y":0,"width":0,"height":600}})",
                               R"({"owner_name":"  ","bounds":{"x":0,"y":0,"width":5,"height":5}})",
                               "{\"owner_name\":\"\u00a0\u3000\u2028\",\"bounds\":{\"x\":0,\"y\":0,\"width\":5,\"height\":5}}",
                               R"({"owner_name":"Chrome","bounds":{"x":"0","y":0,"width":5,"height":5}})", R"("Chrome")"}) {
        SCOPED_TRACE(target);
        EXPECT_EQ(answerTo(std::string(R"({"event_type":"capture_request","request_id":"w","window_target":)") + target + "}")
                      .at("app_name"),
                  "Safari");
    }
    EXPECT_EQ(tools.screenCaptureToolRuns(), 1);
    EXPECT_EQ(tools.scriptRunnerRuns(), 5);
}

TEST_F(WebSocketServiceCaptureRequest, FailedCapturesAreAnsweredWithTheirError)
{
    const std::string request = R"({"event_type":"capture_request","request_id":"f"})";
    tools.scriptRunner("echo 'Finder|Docs|com.apple.finder|/nowhere.png'");
    EXPECT_EQ(withoutTimestamp(answerTo(request)), object(R"({"request_id":"f","success":false,"image_path":null,
        "app_name":"Finder","window_title":"Docs","capture_method":"native_window_service_failed","has_image":false,
        "error":"Capture file not found at expected location"})"));
    tools.scriptRunner("exit 2");
    EXPECT_EQ(withoutTimestamp(answerTo(request)), object(R"({"request_id":"f","success":false,"image_path":null,
        "app_name":"Unknown","window_title":"Unknown","capture_method":"native_window_service_failed","has_image":false,
        "error":"AppleScript execution failed: exit status 2"})"));
}

// The first automatic capture of a run, judged while the settings read is pending, and the next
// one, judged once the read has answered or failed.
struct GateRow {
    const char* name;
    runtime::Duration idle{};
    std::optional<runtime::Duration> sinceUnlock;
    ScriptedAnswer read;
    std::optional<std::string> first;
    std::optional<std::string> afterRead;
};

void PrintTo(const GateRow& row, std::ostream* out) { *out << row.name; }

std::string settingsBody(std::string_view members) { return std::string(R"({"status":"success","settings":{)") + std::string(members) + "}}"; }

class WebSocketServiceCaptureGate : public WebSocketServiceCaptureRequest, public ::testing::WithParamInterface<GateRow> {
protected:
    // The request's answer: its refusal reason, or none when it was captured.
    std::optional<std::string> judged(const std::string& id)
    {
        const auto runs = tools.scriptRunnerRuns();
        const auto answer = answerTo(R"({"event_type":"capture_request","request_id":")" + id +
                                     R"(","capture_reason":"automatic activity capture"})");
        if (answer.at("success").as_bool()) {
            EXPECT_EQ(tools.scriptRunnerRuns(), runs + 1);
            return std::nullopt;
        }
        EXPECT_EQ(tools.scriptRunnerRuns(), runs) << "a refused capture runs no tool";
        return std::string(answer.at("policy_reason").as_string());
    }
};

TEST_P(WebSocketServiceCaptureGate, EveryRequestIsJudgedByTheLimitsInForce)
{
    const auto& row = GetParam();
    safariInFront();
    backend->script("GET", "/settings/activity-capture", {row.read});
    auto settled = std::make_shared<bool>(false);
    monitor().defaultsReader = [real = CaptureEligibilityMonitor::activityCaptureSettingsOf(service().client()),
                                settled]() -> boost::asio::awaitable<CaptureEligibilityMonitor::Defaults> {
        struct Settled {
            std::shared_ptr<bool> flag;
            ~Settled() { *flag = true; }
        } marker{settled};
        auto reading = real();
        co_return co_await std::move(reading);
    };
    auto& session = *platform->sessionState;
    session.setIdleTime(row.idle);
    if (row.sinceUnlock) {
        session.setScreenLocked(true);
        session.setScreenLocked(false);
        env.fastForwardBy(*row.sinceUnlock);
    }
    EXPECT_EQ(judged("first"), row.first);
    if (row.read.mode == ScriptedAnswer::Mode::hang) {
        EXPECT_EQ(judged("pending"), row.first);
        return;
    }
    waitFor([&] { return *settled; });
    EXPECT_EQ(judged("after"), row.afterRead);
}

const auto idle10Minutes = std::chrono::minutes(10);

INSTANTIATE_TEST_SUITE_P(
    Rows, WebSocketServiceCaptureGate,
    ::testing::Values(
        GateRow{"IdleTenMinutesWhilePending", idle10Minutes, std::nullopt, ScriptedAnswer::hanging(), "idle", "idle"},
        GateRow{"TwoSecondsAfterUnlockWhilePending", {}, 2s, ScriptedAnswer::hanging(), "post_wake_grace", "post_wake_grace"},
        GateRow{"ActiveWhilePending", 30s, std::nullopt, ScriptedAnswer::hanging(), std::nullopt, std::nullopt},
        GateRow{"IdleWithAFailedRead", idle10Minutes, std::nullopt, ScriptedAnswer::json(500, R"({"detail":"down"})"), "idle", "idle"},
        GateRow{"JustUnlockedWithAFailedRead", {}, 2s, ScriptedAnswer::json(503, "{}"), "post_wake_grace", "post_wake_grace"},
        GateRow{"IdleWithADroppedRead", idle10Minutes, std::nullopt, ScriptedAnswer::dropped(), "idle", "idle"},
        GateRow{"IdleWithAMalformedRead", idle10Minutes, std::nullopt, ScriptedAnswer::json(200, R"({"settings":[1]})"), "idle", "idle"},
        GateRow{"JustUnlockedWithAnUnparsableRead", {}, 2s, ScriptedAnswer::text(200, "{settings"), "post_wake_grace", "post_wake_grace"},
        GateRow{"NegativesSwitchBothOff", idle10Minutes, 2s,
                ScriptedAnswer::json(200, settingsBody(R"("idle_threshold_seconds":-5,"post_wake_grace_seconds":-1)")),
                "post_wake_grace", std::nullopt},
        GateRow{"ZerosSwitchBothOff", idle10Minutes, 2s,
                ScriptedAnswer::json(200, settingsBody(R"("idle_threshold_seconds":0,"post_wake_grace_seconds":0)")),
                "post_wake_grace", std::nullopt},
        GateRow{"LargeValuesHoldLonger", idle10Minutes, 10s,
                ScriptedAnswer::json(200, settingsBody(R"("idle_threshold_seconds":86400,"post_wake_grace_seconds":3600)")),
                "idle", "post_wake_grace"},
        GateRow{"LargeIdleThresholdOnly", idle10Minutes, std::nullopt,
                ScriptedAnswer::json(200, settingsBody(R"("idle_threshold_seconds":1e9)")), "idle", std::nullopt},
        GateRow{"AbsentKeysKeepTheRecordsDefaults", idle10Minutes, std::nullopt,
                ScriptedAnswer::json(200, settingsBody(R"("enabled":true)")), "idle", "idle"}),
    [](const ::testing::TestParamInfo<GateRow>& info) { return std::string(info.param.name); });

TEST_F(WebSocketServiceCaptureRequest, ARequestWithoutAStringIdIsIgnored)
{
    safariInFront();
    service().route(object(R"({"event_type":"capture_request","request_id":5})"));
    service().route(object(R"({"event_type":"capture_request"})"));
    answerTo(R"({"event_type":"capture_request","request_id":"last"})");
    const auto posted = requestsTo("/capture/capture-response");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(json::parse(posted[0].body).at("request_id"), "last");
    EXPECT_EQ(tools.scriptRunnerRuns(), 1);
}

} // namespace
} // namespace nuvlo::testing
