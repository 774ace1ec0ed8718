// The whole client in this process as main() wires it: the delegate with its services and windows
// on the headless platform, against the stand-in backend, in virtual time. The simulator's events
// act on it and its invariants read it; each run builds a fresh one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "App/AppDelegate/AppDelegateTest.h"
#include "Platform/Runtime/Subscription.h"
#include "Simulation/PersonsChanges.h"
#include "Support/StandInBackend/LiveTranscriptionPeer.h"

namespace nuvlo::simulation {

namespace runtimearea {
struct Supervision;
}

class SimulatedClient : public testing::AppDelegateTest {
public:
    // The secrets the client is given (host and page tokens) and those the backend's failures
    // echo (sign-in, connection and provider tokens, a client secret).
    static const std::vector<std::string>& plantedSecrets();
    // A backend error body that echoes each planted secret shape.
    static std::string secretEchoingError();
    // The files a person may drop on a page, under the home; the launch writes all but the one
    // that is gone, so a drop's step times only the client's work.
    static const std::vector<std::string>& droppableFiles();

    SimulatedClient();
    ~SimulatedClient() override;
    void TestBody() override {}

    using AppDelegateTest::alerts;
    using AppDelegateTest::auth;
    using AppDelegateTest::backend;
    using AppDelegateTest::client;
    using AppDelegateTest::monitor;
    using AppDelegateTest::delegate;
    using AppDelegateTest::downloads;
    using AppDelegateTest::env;
    using AppDelegateTest::fileSystem;
    using AppDelegateTest::home;
    using AppDelegateTest::hotkeys;
    using AppDelegateTest::log;
    using AppDelegateTest::platform;

    // Virtual time moves on by `span`, every deadline on the way fired and settled.
    void advance(runtime::Duration span);

    // Scripts a route and keeps its answer as the one the backend gives when it behaves.
    void scriptUsual(const std::string& method, const std::string& path, testing::ScriptedAnswer answer);
    // The next answer of a route is `answer`, the ones after it the usual ones.
    void misbehaveOnce(const std::string& method, const std::string& path, testing::ScriptedAnswer answer);
    // The usual answer of a route, delayed.
    testing::ScriptedAnswer usualAnswerLate(const std::string& method, const std::string& path,
                                            runtime::Duration delay) const;

    // Every text the client wrote where a person or a file could read it: both system logs, the
    // program's log front end, standard output and every alert.
    std::vector<std::string> writtenTexts() const;

    struct Route {
        std::string method;
        std::string path;
    };
    // Routes the client asked the backend for lately, each once, by method and path.
    std::vector<Route> requestedRoutes() const;

    // What the microphone gave each engine that took it: a run of a ramp whose every sample is
    // told apart from the others of the run (see rampSample), in the order given.
    struct Delivery {
        const platform::audio::AudioEngine* engine;
        std::uint64_t firstSample;
        std::uint32_t frames;
        // The disk refused writes under the backups' folder meanwhile: the backup may lack it.
        bool diskRefusing;
    };
    std::vector<Delivery> deliveries;
    std::uint64_t nextSample = 0;
    bool backupsDiskRefusing = false;
    // The 16-bit value of the ramp's `index`th sample, exact as a float and back.
    static std::int16_t rampSample(std::uint64_t index) { return std::int16_t(std::int64_t(index % 65'536) - 32'768); }

    // The hot keys the person holds down now, in the order pressed: their key-ups come as steps
    // of their own, or never (a lock or a sleep hides them).
    std::vector<platform::KeyCombination> heldKeys;
    // Those whose key-up a lock or a sleep hid, until they go down again.
    std::vector<platform::KeyCombination> lostKeyUps;

    // The process's resident bytes after the last step, for the rule on a step's growth.
    std::uint64_t residentAfterLastStep = 0;

    // A page by its file within the bundle's resources: the same in every run.
    static std::string pageName(const platform::WebView& page);

    // The meeting recorder's live socket, for the rules on what reached it.
    const testing::LiveTranscriptionPeer& livePeer() const { return *livePeer_; }

    // What the person changed so far, for the rules that check it landed.
    PersonsChanges changes;

    // The backend's start and its supervision as the application runs them (the runtime area's
    // seed makes it), with what the backend is meanwhile, for the rules on what the client shows.
    std::shared_ptr<runtimearea::Supervision> supervision;

private:
    void writeDroppableFiles();
    // Three past meetings the backend lists, opens, renames, re-analyses and deletes.
    void seedMeetingHistory();
    // A writing-assistant session the backend starts and answers, streamed, ending in a paste.
    void seedWritingAssistant();
    std::map<std::string, testing::ScriptedAnswer> usual_;
    // The meeting recorder's live socket.
    std::unique_ptr<testing::LiveTranscriptionPeer> livePeer_;
    std::vector<std::string> devLog_;
    runtime::Subscription devLogTap_;
};

} // namespace nuvlo::simulation
