// The voice panel: init and state pushes to its page, the page's commands, the meter, only
// messages from its own page's main frame with protocol version 1, and the person's presses in
// any order and timing, after which the panel shows what runs.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <ostream>
#include <tuple>

#include <gtest/gtest.h>

#include "App/VoiceMode/VoiceModeTest.h"
#include "App/VoiceMode/VoiceModeWindowController.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Window.h"
#include "Support/WebView/FileURL.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

class VoiceModePanelTest : public testing::VoiceModeTest {
protected:
    VoiceModePanelTest()
    {
        scriptStatus(statusJSON(false, "downloading"));
        // A resource folder of the test's own: a test that removes the page touches no other process's.
        platform->mainBundle->setResourcePath(home.path() / "Resources");
        std::filesystem::create_directories(page().parent_path());
        std::ofstream(page()) << "<html></html>";
    }
    ~VoiceModePanelTest() override
    {
        controller.reset();
        env.runUntilIdle();
    }

    std::filesystem::path page() const
    {
        return *platform->mainBundle->resourcePath() / "VoiceModePanelAssets/src/entries/voice-mode-panel.html";
    }
    std::shared_ptr<platform::headless::HeadlessWebView> webView() const { return platform->webViews->webViews().back(); }
    void post(boost::json::object body, int version = 1, bool mainFrame = true)
    {
        body.emplace("protocolVersion", version);
        webView()->postScriptMessage(VoiceModeWindowController::handlerName, std::move(body),
                                     FileURL::fromPath(page().string()), mainFrame);
        env.settle();
    }
    // The page calls so far as (function, argument), each completed.
    std::vector<std::pair<std::string, std::string>> takeCalls()
    {
        env.runUntilIdle();
        std::vector<std::pair<std::string, std::string>> calls;
        for (const auto& evaluation : webView()->pendingEvaluations()) {
            const auto open = evaluation.script.find('(');
            calls.emplace_back(evaluation.script.substr(0, open),
                               evaluation.script.substr(open + 1, evaluation.script.size() - open - 2));
            webView()->completeEvaluation(evaluation.identifier, nullptr);
        }
        env.runUntilIdle();
        return calls;
    }
    void showReady()
    {
        controller->show();
        takeCalls();
        post({{"type", "rendererReady"}});
    }

    std::shared_ptr<VoiceModeWindowController> controller = VoiceModeWindowController::make(
        coordinator, client(), [] { return NuvloWebViewConfigurationFactory::Options{}; });
};

TEST_F(VoiceModePanelTest, ReadyPageGetsItsInitThenTheStateAFrameLater)
{
    controller->show();
    ASSERT_TRUE(controller->window());
    EXPECT_EQ(controller->window()->title(), "Voice Mode");
    const auto themed = takeCalls();
    ASSERT_EQ(themed.size(), 1u);
    EXPECT_EQ(themed[0].first, "window.nuvloVoiceModePanel.onThemeChanged");

    post({{"type", "rendererReady"}});
    const auto init = takeCalls();
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].first, "window.nuvloVoiceModePanel.onInit");
    const auto payload = json::parse(init[0].second).as_object();
    for (const char* key : {"theme", "fonts", "apiBaseUrl", "wsUrl", "state"})
        EXPECT_TRUE(payload.contains(key)) << key;
    EXPECT_EQ(payload.at("wsUrl").as_string(), "ws://localhost:" + std::to_string(client().currentPort()) + "/ws");
    EXPECT_EQ(payload.at("apiBaseUrl").as_string(), client().baseURL());
    EXPECT_EQ(json::parse(R"({"enrollment":null,"enrollmentResult":null,"muted":false,"phase":"off","phaseDetail":null,)"
                          R"("route":"unknown","routeOverride":"automatic"})"),
              payload.at("state"));

    env.fastForwardBy(10ms);
    EXPECT_TRUE(takeCalls().empty());
    env.fastForwardBy(10ms);
    const auto state = takeCalls();
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].first, "window.nuvloVoiceModePanel.onState");
    EXPECT_EQ(json::parse(state[0].second), payload.at("state"));

    // A failed start reaches the page as its phase.
    post({{"type", "start"}});
    env.fastForwardBy(20ms);
    const auto failed = takeCalls();
    ASSERT_EQ(failed.size(), 1u);
    const auto failedState = json::parse(failed[0].second).as_object();
    EXPECT_EQ(failedState.at("phase").as_string(), "failed");
    EXPECT_EQ(failedState.at("phaseDetail").as_string(), "Install the Voice Mode download first.");
}

TEST_F(VoiceModePanelTest, OnlyVersionOneMessagesOfItsOwnMainFrameAct)
{
    showReady();
    env.fastForwardBy(20ms);
    takeCalls();
    post({{"type", "start"}}, 2);
    post({{"type", "start"}}, 1, false);
    webView()->postScriptMessage(VoiceModeWindowController::handlerName, boost::json::object{{"type", "start"}, {"protocolVersion", 1}},
                                 "https://example.com/page.html", true);
    post({{"type", 7}});
    post({{"type", "dance"}});
    env.fastForwardBy(20ms);
    EXPECT_TRUE(requestsTo("/voice-mode/status").empty());
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(VoiceModePanelTest, RouteOverrideAndMeterGoToThePageAtOnce)
{
    showReady();
    env.fastForwardBy(20ms);
    takeCalls();
    post({{"type", "setRouteOverride"}, {"value", "Speaker"}});
    post({{"type", "setRouteOverride"}});
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_FALSE(platform->userDefaults->standard()->string("voiceMode.outputRouteOverride"));

    post({{"type", "setRouteOverride"}, {"value", "speaker"}});
    const auto pushed = takeCalls();
    ASSERT_EQ(pushed.size(), 1u);
    const auto state = json::parse(pushed[0].second).as_object();
    EXPECT_EQ(state.at("routeOverride").as_string(), "speaker");
    EXPECT_EQ(state.at("route").as_string(), "speaker");
    EXPECT_EQ(platform->userDefaults->standard()->string("voiceMode.outputRouteOverride"), "speaker");
    env.fastForwardBy(20ms);
    EXPECT_TRUE(takeCalls().empty()) << "an unchanged state is not sent again";

    for (const float level : {1.7f, 0.25f, std::nanf(""), -3.0f})
        coordinator->inputLevelSubject.send(level);
    const auto meters = takeCalls();
    EXPECT_EQ(meters, (std::vector<std::pair<std::string, std::string>>{{"window.nuvloVoiceModePanel.onMeter", "1.0"},
                                                                       {"window.nuvloVoiceModePanel.onMeter", "0.25"},
                                                                       {"window.nuvloVoiceModePanel.onMeter", "0.0"}}));
}

TEST_F(VoiceModePanelTest, DismissClosesAndAMissingPageNeverStaysOpen)
{
    showReady();
    auto first = controller->window();
    post({{"type", "dismiss"}});
    EXPECT_TRUE(first->isClosed());
    EXPECT_FALSE(controller->window());
    coordinator->inputLevelSubject.send(0.5f);
    EXPECT_EQ(coordinator->inputLevelSubject.subscriberCount(), 0u);

    std::filesystem::remove(page());
    controller->show();
    EXPECT_FALSE(controller->window());
}

TEST_F(VoiceModePanelTest, EveryClosePathEndsThePage)
{
    const std::vector<std::pair<std::string, std::function<void()>>> paths{
        {"close button", [this] { controller->window()->performClose(); }},
        {"page's dismiss", [this] { post({{"type", "dismiss"}}); }},
        {"the quit", [] { PageWindowHost::closeAll(); }},
        {"the quit while minimised", [this] {
             post({{"type", "minimize"}});
             PageWindowHost::closeAll();
         }},
    };
    for (const auto& [name, close] : paths) {
        showReady();
        std::weak_ptr<platform::WebView> page = webView();
        std::weak_ptr<platform::Window> window = controller->window();
        close();
        env.runUntilIdle();
        EXPECT_FALSE(controller->window()) << name;
        EXPECT_TRUE(page.expired()) << name;
        const auto listed = platform->windows->windows();
        EXPECT_TRUE(std::none_of(listed.begin(), listed.end(), [&](const auto& open) { return open == window.lock(); }))
            << name << ": the closed panel stays in the window server's list";
    }
    // Reopened, it is one panel with a page of its own.
    showReady();
    EXPECT_EQ(platform->windows->windows().size(), 1u);
}

TEST_F(VoiceModePanelTest, CommandWHidesThePanelAndShowBringsTheSamePageBackStillSubscribed)
{
    showReady();
    takeCalls();
    const auto window = controller->window();
    const auto view = webView();
    platform->keyEvents->deliverKeyEvent({.keyCode = 13,
                                          .modifiers = platform::KeyModifiers::command,
                                          .characters = "w",
                                          .charactersIgnoringModifiers = "w",
                                          .windowNumber = window->windowNumber()});
    env.runUntilIdle();
    EXPECT_FALSE(window->isVisible());

    controller->show();
    EXPECT_EQ(controller->window(), window);
    EXPECT_TRUE(window->isVisible() && window->isKeyWindow());
    EXPECT_EQ(platform->webViews->webViews().size(), 1u);
    // Without a new "rendererReady" the page still hears the meter.
    coordinator->inputLevelSubject.send(0.5f);
    EXPECT_EQ(takeCalls(), (std::vector<std::pair<std::string, std::string>>{{"window.nuvloVoiceModePanel.onMeter", "0.5"}}));
    EXPECT_EQ(webView(), view);
}

enum class PanelPress { start, stop, mute, unmute, enroll, dismiss, reopen };

struct PanelSequence {
    const char* name;
    std::vector<PanelPress> presses;
};

// How the presses are spaced and what is slow meanwhile.
struct PanelTiming {
    enum class Gap { none, turn, time };
    const char* name;
    Gap gap = Gap::time;
    runtime::Duration spacing{};
    // Of the status reads in order; the last repeats.
    std::vector<runtime::Duration> statusDelays{runtime::Duration::zero()};
    std::optional<runtime::Duration> readyAfter = runtime::Duration::zero();
    bool dropsOnStop = false;
    // The microphone prompt stays open until the presses are over.
    bool promptOpen = false;
    // In each gap the device changes while the restart waits on the prompt, which the next gap answers.
    bool changesDevice = false;
};

void PrintTo(const PanelSequence& sequence, std::ostream* out) { *out << sequence.name; }
void PrintTo(const PanelTiming& timing, std::ostream* out) { *out << timing.name; }

class VoiceModePanelOrderTest : public VoiceModePanelTest,
                                public ::testing::WithParamInterface<std::tuple<PanelSequence, PanelTiming>> {
protected:
    void send(const char* type)
    {
        webView()->postScriptMessage(VoiceModeWindowController::handlerName,
                                     boost::json::object{{"type", type}, {"protocolVersion", 1}},
                                     FileURL::fromPath(page().string()), true);
    }
    void press(PanelPress which)
    {
        switch (which) {
        case PanelPress::start: return send("start");
        case PanelPress::stop: return send("stop");
        case PanelPress::mute: return send("mute");
        case PanelPress::unmute: return send("unmute");
        case PanelPress::enroll: return send("startEnrollment");
        case PanelPress::dismiss: return send("dismiss");
        case PanelPress::reopen:
            controller->show();
            return send("rendererReady");
        }
    }
    // The last state the page was given.
    void readPanel()
    {
        for (const auto& [function, argument] : takeCalls()) {
            if (function.ends_with(".onInit"))
                shown = json::parse(argument).as_object().at("state").as_object();
            else if (function.ends_with(".onState"))
                shown = json::parse(argument).as_object();
        }
    }
    std::size_t microphoneFramesSent() const
    {
        std::size_t frames = 0;
        for (const auto& socket : backend->sockets())
            frames += std::size_t(std::count_if(socket.frames.begin(), socket.frames.end(), [](const auto& frame) { return frame.binary; }));
        return frames;
    }
    std::shared_ptr<platform::headless::HeadlessAudioEngine> runningMicrophone() const
    {
        for (const auto& engine : platform->audioEngines->engines())
            if (engine->isRunning() && engine->hasTap())
                return engine;
        return nullptr;
    }
    // The person speaks on; whatever holds whenever voice mode has come to rest. The microphone
    // frames sent.
    std::size_t observe()
    {
        const auto phase = coordinator->phase.get();
        const bool muted = coordinator->isMuted.get();
        const auto before = microphoneFramesSent();
        speak();
        const auto sent = microphoneFramesSent() - before;
        if (sent > 0) {
            EXPECT_TRUE((phase.is(VoiceModePhase::Kind::listening) || phase.is(VoiceModePhase::Kind::enrolling)) && !muted)
                << "audio went to the backend while the phase was " << phase.name() << (muted ? ", muted" : "");
        }
        EXPECT_LE(openSockets(), 1) << "at most one voice socket";
        if (phase.isOffOrFailed()) {
            EXPECT_EQ(openSockets(), 0) << phase.name();
        }
        if (phase.isOffOrFailed() || phase.is(VoiceModePhase::Kind::suspended)) {
            EXPECT_EQ(runningMicrophones(), 0) << "the microphone runs while the phase is " << phase.name();
        }
        return sent;
    }
    void pause(const PanelTiming& timing)
    {
        if (timing.gap == PanelTiming::Gap::none)
            return;
        if (timing.gap == PanelTiming::Gap::turn) {
            env.runUntilIdle();
            return;
        }
        env.fastForwardBy(timing.spacing);
        if (timing.changesDevice) {
            if (platform->microphonePermission->pendingRequestCount() > 0) {
                platform->microphonePermission->answer(true);
                env.settle();
            } else if (const auto microphone = runningMicrophone()) {
                platform->microphonePermission->setStatus(platform::audio::MicrophoneAuthorization::notDetermined);
                microphone->changeConfiguration(true);
                env.settle();
            }
        }
        observe();
    }

    boost::json::object shown;
};

TEST_P(VoiceModePanelOrderTest, WhatThePanelShowsIsWhatRunsAndALaterStartAndStopWork)
{
    const auto& sequence = std::get<0>(GetParam());
    const auto& timing = std::get<1>(GetParam());
    std::vector<ScriptedAnswer> reads;
    for (const auto delay : timing.statusDelays) {
        reads.push_back(ScriptedAnswer::json(200, statusJSON()));
        reads.back().delay = delay;
    }
    backend->script("GET", "/voice-mode/status", reads);
    scriptVoiceSocket(timing.readyAfter, timing.dropsOnStop);
    if (timing.promptOpen)
        platform->microphonePermission->setStatus(platform::audio::MicrophoneAuthorization::notDetermined);
    showReady();

    for (const auto which : sequence.presses) {
        press(which);
        pause(timing);
    }
    if (platform->microphonePermission->pendingRequestCount() > 0)
        platform->microphonePermission->answer(true);
    env.fastForwardBy(5s);
    if (!controller->window())
        press(PanelPress::reopen);
    env.fastForwardBy(20ms);
    readPanel();
    const auto sent = observe();

    using Kind = VoiceModePhase::Kind;
    const auto phase = coordinator->phase.get();
    const bool streams = phase.is(Kind::listening) || phase.is(Kind::enrolling);
    const bool live = streams || phase.is(Kind::suspended);
    ASSERT_TRUE(live || phase.isOffOrFailed()) << "left " << phase.name();
    EXPECT_EQ(shown.at("phase").as_string(), phase.name());
    EXPECT_EQ(shown.at("muted").as_bool(), coordinator->isMuted.get());
    EXPECT_EQ(runningMicrophones(), streams ? 1 : 0);
    EXPECT_EQ(openSockets(), live ? 1 : 0);
    EXPECT_EQ(sent > 0, streams && !coordinator->isMuted.get());
    EXPECT_EQ(coordinator->wantsRunning(), phase.is(Kind::listening) || phase.is(Kind::suspended))
        << "a conversation is wanted exactly while the panel shows one";
    for (const auto& socket : backend->sockets())
        for (const auto& frame : framesAfterStop(socket))
            ADD_FAILURE() << "a stopped session sends nothing more, yet sent "
                          << (frame.binary ? "audio" : frame.data);

    // A later normal start and stop.
    if (!phase.isOffOrFailed()) {
        send("stop");
        env.fastForwardBy(2s);
    }
    ASSERT_TRUE(coordinator->phase.get().isOffOrFailed());
    platform->microphonePermission->setStatus(platform::audio::MicrophoneAuthorization::authorized);
    scriptStatus(statusJSON());
    scriptVoiceSocket();
    const auto opened = backend->sockets().size();
    send("start");
    env.fastForwardBy(100ms);
    EXPECT_EQ(coordinator->phase.get(), VoiceModePhase::of(Kind::listening));
    EXPECT_EQ(backend->sockets().size(), opened + 1);
    EXPECT_EQ(openSockets(), 1);
    speak();
    EXPECT_FALSE(binaryFrames().empty());
    send("stop");
    env.fastForwardBy(2s);
    EXPECT_EQ(coordinator->phase.get(), VoiceModePhase::of(Kind::off));
    EXPECT_EQ(lastSocket()->closeCode, 1000);
    EXPECT_EQ(runningMicrophones(), 0);
    EXPECT_EQ(openSockets(), 0);
}

using P = PanelPress;
INSTANTIATE_TEST_SUITE_P(
    PressesByTiming, VoiceModePanelOrderTest,
    ::testing::Combine(
        ::testing::Values(PanelSequence{"StartStopStart", {P::start, P::stop, P::start}},
                          PanelSequence{"StartStopStop", {P::start, P::stop, P::stop}},
                          PanelSequence{"StartMuteUnmute", {P::start, P::mute, P::unmute}},
                          PanelSequence{"StartMuteStopStart", {P::start, P::mute, P::stop, P::start}},
                          PanelSequence{"EnrollStopEnroll", {P::enroll, P::stop, P::enroll}},
                          PanelSequence{"EnrollStopStart", {P::enroll, P::stop, P::start}},
                          PanelSequence{"StartDismissReopenStop", {P::start, P::dismiss, P::reopen, P::stop}},
                          PanelSequence{"StartStopDismissReopenStart", {P::start, P::stop, P::dismiss, P::reopen, P::start}}),
        ::testing::Values(PanelTiming{.name = "AtOnce", .gap = PanelTiming::Gap::none},
                          PanelTiming{.name = "OneTurnApart", .gap = PanelTiming::Gap::turn},
                          PanelTiming{.name = "DuringASlowStatusRead", .spacing = 500ms, .statusDelays = {3s, 1s}},
                          PanelTiming{.name = "WhileAwaitingReady", .spacing = 500ms, .readyAfter = 700ms},
                          PanelTiming{.name = "DuringTheStopsWait", .spacing = 50ms, .dropsOnStop = true},
                          PanelTiming{.name = "DuringASlowEngineStart", .spacing = 100ms, .promptOpen = true},
                          PanelTiming{.name = "AroundADeviceChange", .spacing = 100ms, .changesDevice = true})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

} // namespace
} // namespace nuvlo
