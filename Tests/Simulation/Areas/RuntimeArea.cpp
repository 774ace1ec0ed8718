#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <boost/json/serialize.hpp>
#include <fmt/format.h>
#include <unistd.h>

#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Headless/HeadlessAlert.h"
#include "Platform/Headless/HeadlessProcessInfo.h"
#include "Services/BackendSupervision/BackendLaunch.h"
#include "Services/BackendSupervision/BackendProcessStarter.h"
#include "Services/BackendSupervision/BackendReadinessWait.h"
#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"
#include "Support/BackendToken.h"
#include "Support/UserFolders.h"

namespace nuvlo::simulation::runtimearea {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ScriptedAnswer;

// What the backend is while the runtime area's events act on it, and the launch that supervises it.
struct Supervision {
    std::shared_ptr<BackendLaunch> launch;
    // The launch a developer's supervisor started, while its restart runs.
    std::shared_ptr<BackendLaunch> development;
    runtime::TaskScope tasks{"SimulatedSupervision"};
    fs::path support;
    std::string port;
    // The area holds /health hanging, or the backend down; the port file names no usable port.
    bool healthHung = false;
    bool down = false;
    bool portFileGood = true;
    // The long flows (twelve minutes of restarts, a flood of output) take real seconds: once a run,
    // so a fuzzer's short input stays within its time-out.
    bool longSilenceDone = false;
    bool floodDone = false;
    // Host tokens the credentials file held; the one it holds now, none while it is unusable.
    std::set<std::string> hostTokens;
    std::optional<std::string> hostToken;
    // The last run profile a launch settled: whether its manifest was sound, and what came of it.
    struct Settled {
        std::string variant;
        bool sound = false;
        // The disk refused reads meanwhile: a sound manifest may be unreadable.
        bool diskFaulty = false;
        bool succeeded = false;
        std::string message;
        // A session's profile: whether it holds the manifest as written, and what services read of it.
        bool heldAsWritten = true;
        std::optional<RunProfileValues> values;
    };
    std::optional<Settled> settled;
};

namespace {

constexpr std::string_view offerTitle = "Nuvlo's background service isn't responding";

// The bundle's start script: each run counts itself, writes what the area chose on its streams
// and the port file it chose, and exits with the chosen status.
constexpr std::string_view startScript = R"(#!/bin/bash
echo run >> "$1/runs"
cat "$1/script-stdout" 2>/dev/null
cat "$1/script-stderr" >&2 2>/dev/null
if [ -f "$1/script-flood" ]; then
  bytes=$(cat "$1/script-flood")
  rm -f "$1/script-flood"
  head -c "$bytes" /dev/zero | tr '\0' x
  head -c 100000 /dev/zero | tr '\0' y >&2
fi
port=$(cat "$1/script-port" 2>/dev/null)
if [ "$port" = "none" ]; then
  rm -f "$1/server_port"
else
  printf '%s\n' "$port" > "$1/.server_port.new"
  chmod 600 "$1/.server_port.new"
  mv "$1/.server_port.new" "$1/server_port"
fi
exit $(cat "$1/script-exit" 2>/dev/null || echo 0)
)";

Supervision& supervisionOf(SimulatedClient& client) { return *client.supervision; }

void writeControl(const Supervision& s, const std::string& name, const std::string& text)
{
    const auto temporary = s.support / (".sim-" + name);
    std::ofstream(temporary, std::ios::binary | std::ios::trunc) << text;
    fs::rename(temporary, s.support / name);
}

int scriptRuns(const Supervision& s)
{
    std::ifstream runs(s.support / "runs");
    int count = 0;
    for (std::string line; std::getline(runs, line);)
        ++count;
    return count;
}

// The backend writes its port file as the script does: whole, mode 0600, in one rename.
void writePortFile(Supervision& s, const std::string& text)
{
    const auto temporary = s.support / ".sim-server_port";
    std::ofstream(temporary, std::ios::trunc) << text << "\n";
    fs::permissions(temporary, fs::perms(0600));
    fs::rename(temporary, s.support / "server_port");
}

void hangHealth(SimulatedClient& client)
{
    supervisionOf(client).healthHung = true;
    client.backend->script("GET", "/health", {ScriptedAnswer::hanging()});
}

void answerHealth(SimulatedClient& client)
{
    supervisionOf(client).healthHung = false;
    client.scriptUsual("GET", "/health", ScriptedAnswer::json(200, R"({"status":"ok"})"));
}

void goDown(SimulatedClient& client)
{
    supervisionOf(client).down = true;
    client.backend->stopListening();
    client.backend->dropConnections();
}

void comeUp(SimulatedClient& client)
{
    if (!supervisionOf(client).down)
        return;
    supervisionOf(client).down = false;
    client.backend->resumeListening();
}

std::shared_ptr<platform::headless::HeadlessAlert> runningOffer(SimulatedClient& client)
{
    auto alert = client.platform->alerts->runningAlert();
    return alert && alert->messageText() == offerTitle ? alert : nullptr;
}

// Time passes a second at a time; `onRestart` sees each run of the start script as it begins.
// Ends after `span`, or once `until` holds.
void follow(SimulatedClient& client, runtime::Duration span, const std::function<void()>& onRestart,
            const std::function<bool()>& until = [] { return false; })
{
    auto& s = supervisionOf(client);
    int seen = scriptRuns(s);
    for (auto passed = 0s; passed < span && !until(); passed += 1s) {
        client.advance(1s);
        if (const int runs = scriptRuns(s); runs > seen) {
            seen = runs;
            onRestart();
        }
    }
}

void recover(SimulatedClient& client)
{
    answerHealth(client);
    comeUp(client);
}

// The backend stops answering /health or goes down, and what the person and the supervision do
// about it: it answers again before anything is offered, the person waits or restarts from the
// offer, the supervision restarts it by itself, it comes back slowly with its port file written
// late (or first written wrong), or it hangs again after each restart for twelve minutes and is restarted only three
// times in ten.
std::string backendFallsSilent(SimulatedClient& client, std::uint32_t argument)
{
    auto& s = supervisionOf(client);
    const auto runsBefore = scriptRuns(s);
    const auto restarted = [&] { return scriptRuns(s) > runsBefore; };
    std::string did;
    switch (argument % 7) {
    case 0: {
        const auto silence = std::chrono::seconds(3 + argument / 7 % 10);
        hangHealth(client);
        client.advance(silence);
        recover(client);
        client.advance(6s);
        did = fmt::format("the backend is silent {} s and answers again", silence.count());
        break;
    }
    case 1:
    case 2: {
        const bool restart = argument % 7 == 2;
        argument / 7 % 2 ? goDown(client) : hangHealth(client);
        follow(client, 40s, [] {}, [&] { return runningOffer(client) != nullptr; });
        const auto offer = runningOffer(client);
        if (offer)
            offer->pressButton(restart ? "Restart Now" : "Wait");
        if (restart)
            follow(client, 20s, [&] { recover(client); }, restarted);
        recover(client);
        client.advance(8s);
        did = offer ? fmt::format("the backend falls silent, the person chooses {} on the offer", restart ? "Restart Now" : "Wait")
                    : "the backend falls silent, no offer came";
        break;
    }
    case 3:
    case 4: {
        const bool crash = argument % 7 == 4;
        crash ? goDown(client) : hangHealth(client);
        follow(client, 120s, [&] { recover(client); }, restarted);
        recover(client);
        client.advance(6s);
        did = fmt::format("the backend {}, {}", crash ? "crashes" : "hangs",
                          restarted() ? "restarted by its supervision" : "not restarted within 120 s");
        break;
    }
    case 5: {
        // The restarted backend comes up slowly: its script leaves no port file, or one naming no
        // TCP port, and the backend writes its own a while later.
        static const std::vector<std::string> written{"none", "0", "70000"};
        const auto& first = pickOf(written, argument / 7);
        const auto wrapped = std::to_string(std::stoi(s.port) + 65'536);
        writeControl(s, "script-port", first == "70000" ? wrapped : first);
        // A script that fails waits for no readiness: the backend is found by the next restart.
        writeControl(s, "script-exit", "0");
        const auto late = std::chrono::seconds(2 + argument / 21 % 38);
        goDown(client);
        std::optional<runtime::TimePoint> restartedAt;
        follow(client, 120s, [&] {
            s.portFileGood = false;
            restartedAt = client.env.clock().now();
        }, restarted);
        writeControl(s, "script-port", s.port);
        if (restartedAt)
            client.advance(late);
        writePortFile(s, s.port);
        s.portFileGood = true;
        recover(client);
        client.advance(2s);
        did = fmt::format("the backend crashes; its restart writes {} as its port file and the backend is up {} s later",
                          first == "70000" ? wrapped : first == "none" ? std::string("no file") : first, late.count());
        break;
    }
    default: {
        if (argument / 7 % 3 || s.longSilenceDone) {
            hangHealth(client);
            client.advance(std::chrono::seconds(5 + argument / 21 % 10));
            recover(client);
            did = "the backend hangs for a few seconds";
            break;
        }
        // Every restart comes up and hangs again seconds later, for twelve minutes.
        s.longSilenceDone = true;
        hangHealth(client);
        std::optional<runtime::TimePoint> answeredAt;
        follow(client, 12min, [&] {
            answerHealth(client);
            answeredAt = client.env.clock().now();
        }, [&] {
            if (answeredAt && client.env.clock().now() - *answeredAt >= 5s) {
                hangHealth(client);
                answeredAt.reset();
            }
            return false;
        });
        const auto offer = runningOffer(client);
        recover(client);
        client.advance(10s);
        did = fmt::format("the backend hangs again after each restart for twelve minutes, the start script ran {} times{}",
                          scriptRuns(s) - runsBefore, offer ? ", an offer was left open" : "");
        break;
    }
    }
    return did;
}

// What the start script writes and how it exits, for the restarts to come.
std::string chooseStartScript(Supervision& s, std::uint32_t argument)
{
    switch (argument % 5) {
    case 0:
        writeControl(s, "script-stdout", "INFO: backend starting\n");
        writeControl(s, "script-stderr", "");
        writeControl(s, "script-exit", "0");
        return "the start script writes a line and succeeds";
    case 1:
        if (s.floodDone)
            return "the start script would flood its streams again";
        // Once, at its next run: more than a step may take in memory.
        s.floodDone = true;
        writeControl(s, "script-flood", "600000000");
        return "the start script's next run floods both of its streams";
    case 2:
        writeControl(s, "script-stdout", "caf\xc3\xa9 \xff\xfe not text\n");
        writeControl(s, "script-stderr", "\xc0\x80\n");
        return "the start script writes bytes that are not UTF-8";
    case 3:
        writeControl(s, "script-stdout", "");
        writeControl(s, "script-stderr", "");
        return "the start script writes nothing";
    default:
        writeControl(s, "script-stderr", "Traceback: the backend could not start\n");
        writeControl(s, "script-exit", argument / 5 % 2 ? "3" : "0");
        return argument / 5 % 2 ? "the start script fails with status 3" : "the start script succeeds again";
    }
}

std::string startScriptChanges(SimulatedClient& client, std::uint32_t argument)
{
    auto did = chooseStartScript(supervisionOf(client), argument);
    // The files are the harness's work, not the client's: time passes after them.
    client.advance(250ms);
    return did;
}

// The developer's own supervisor restarts the backend: it runs, has exited, or names nothing.
std::string developmentRestart(SimulatedClient& client, std::uint32_t argument)
{
    auto& s = supervisionOf(client);
    const auto script = client.home.write("dev/dev.sh", argument % 2 ? "#!/bin/bash\necho restarting \"$1\"\nexit 0\n"
                                                                     : "#!/bin/bash\necho no >&2\nexit 1\n");
    fs::permissions(script, fs::perms(0755));
    const auto isExecutable = [](const std::string& path) { return ::access(path.c_str(), X_OK) == 0; };
    static const std::vector<std::string> supervisors{"running", "exited", "none"};
    const auto& supervisor = pickOf(supervisors, argument / 2);
    platform::headless::HeadlessProcessInfo::Environment environment{{"HOME", client.home.path().string()}};
    if (supervisor == "running")
        environment.emplace("NUVLO_DEV_SUPERVISOR_PID", std::to_string(::getpid()));
    else if (supervisor == "exited")
        environment.emplace("NUVLO_DEV_SUPERVISOR_PID", "2147483000");
    const auto plan = BackendLaunch::plan(false, {"NuvloClient", "--no-backend-startup"}, " " + script.string() + "\n", isExecutable);
    if (!plan.developmentScript)
        return "a development restart has no script";
    platform::SystemLogger log(client.platform->systemLog, "com.nuvlo.client", "BackendLaunch");
    auto& launch = s.development;
    launch = std::make_shared<BackendLaunch>(
        plan, BackendLaunch::Dependencies{nullptr, client.monitor, client.platform->processes,
                                          platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, environment),
                                          client.client(), log});
    auto restart = launch->developmentRestart(*plan.developmentScript);
    s.tasks.spawn("development restart", restart());
    client.advance(3s);
    return fmt::format("a development restart, its supervisor {}, its script {}", supervisor,
                       argument % 2 ? "succeeds" : "fails");
}

// The backend rewrites its credentials file: new tokens, or a file the client must not trust.
std::string credentialsChange(SimulatedClient& client, std::uint32_t argument)
{
    auto& s = supervisionOf(client);
    const auto file = client.home.path() / ".nuvlo/runtime/backend_credentials.json";
    const auto write = [&](const std::string& text, fs::perms mode) {
        const auto temporary = file.parent_path() / ".sim-credentials";
        std::ofstream(temporary, std::ios::trunc) << text;
        fs::permissions(temporary, mode);
        fs::rename(temporary, file);
    };
    const auto tokens = [](const std::string& host, const std::string& page) {
        return R"({"version":1,"host_token":")" + host + R"(","webview_token":")" + page + R"("})";
    };
    std::string did;
    switch (argument % 5) {
    case 0:
    case 1: {
        const std::string host = argument % 5 ? std::string(64, 'c') : SimulatedClient::plantedSecrets().front();
        write(tokens(host, argument % 5 ? std::string(64, 'e') : std::string(64, 'b')), fs::perms(0600));
        s.hostTokens.insert(host);
        s.hostToken = host;
        did = argument % 5 ? "the backend rotates its tokens" : "the backend writes its first tokens again";
        break;
    }
    case 2:
        write(tokens(std::string(64, 'c'), std::string(64, 'e')), fs::perms(0644));
        s.hostToken.reset();
        did = "the credentials file becomes readable by others";
        break;
    case 3:
        write(R"({"version":1,"host_token":"short"})", fs::perms(0600));
        s.hostToken.reset();
        did = "the credentials file holds no usable token";
        break;
    default:
        fs::remove(file);
        s.hostToken.reset();
        did = "the credentials file is gone";
        break;
    }
    client.advance(6s);
    return did;
}

// A launch settles its run profile from its arguments and the manifest they name, sound or not.
std::string runProfileSettled(SimulatedClient& client, std::uint32_t argument)
{
    auto& s = supervisionOf(client);
    const auto home = client.home.path();
    const auto sessions = NuvloRuntimeProfile::sessionBaseURL(home);
    const auto root = sessions / "session-1";
    fs::create_directories(root);
    // A folder in the sessions folder that is a link to one outside it.
    fs::create_directories(home / "elsewhere/session-1");
    if (!fs::is_symlink(sessions / "linked"))
        fs::create_directory_symlink(home / "elsewhere", sessions / "linked");
    const auto url = [](const fs::path& path) {
        std::string text = "file://";
        for (const char c : path.lexically_normal().string())
            text += c == ' ' ? std::string("%20") : std::string(1, c);
        return text;
    };
    boost::json::object manifest{{"schemaVersion", 1},
                                 {"sessionID", "session-1"},
                                 {"sessionRoot", url(root)},
                                 {"backendURL", "http://127.0.0.1:" + std::to_string(client.backend->port())},
                                 {"fixtureManifestURL", url(root / "fixtures.json")},
                                 {"probeURL", url(root / "probe.json")},
                                 {"credentialNamespace", "com.halvorne.nuvlo.validation.session-1.main"},
                                 {"createdAt", "2026-01-02T10:00:00Z"},
                                 {"mode", "developerLocal"}};
    struct Variant {
        std::string name;
        std::function<void(boost::json::object&)> change;
        bool sound;
    };
    static const std::vector<Variant> variants{
        {"sound", [](auto&) {}, true},
        {"fresh install", [](auto& m) { m["freshInstall"] = true; m["suppressAmbientBehavior"] = nullptr; }, true},
        {"schema 2", [](auto& m) { m["schemaVersion"] = 2; }, false},
        {"blank session", [](auto& m) { m["sessionID"] = "  "; }, false},
        {"root outside", [](auto& m) { m["sessionRoot"] = "file:///tmp/elsewhere/session-1"; }, false},
        {"root a web address", [](auto& m) { m["sessionRoot"] = "https://example.com/session-1"; }, false},
        {"probe outside", [](auto& m) { m["probeURL"] = "file:///tmp/probe.json"; }, false},
        {"root through a link out of the sessions",
         [](auto& m) {
             const std::string root(m["sessionRoot"].as_string());
             m["sessionRoot"] = root.substr(0, root.rfind('/')) + "/linked/session-1";
         },
         false},
        {"remote backend", [](auto& m) { m["backendURL"] = "http://example.com:8000"; }, false},
        {"backend on a port the resolver wraps", [](auto& m) { m["backendURL"] = "http://127.0.0.1:113659"; }, false},
        {"backend port with a sign", [](auto& m) { m["backendURL"] = "http://127.0.0.1:+48123"; }, false},
        {"backend port with letters after it", [](auto& m) { m["backendURL"] = "http://127.0.0.1:48123x"; }, false},
        {"backend with a second port", [](auto& m) { m["backendURL"] = "http://127.0.0.1:48123:48124"; }, false},
        {"backend host that reads as another", [](auto& m) { m["backendURL"] = "http://127.0.0.1%2Eevil.example:48123"; }, false},
        {"backend on port 65535", [](auto& m) { m["backendURL"] = "http://localhost:65535"; }, true},
        {"other namespace", [](auto& m) { m["credentialNamespace"] = "com.other.session-1"; }, false},
        {"no date", [](auto& m) { m.erase("createdAt"); }, false},
        {"dated with a fraction", [](auto& m) { m["createdAt"] = "2026-01-02T10:00:00.5Z"; }, false},
        {"unknown mode", [](auto& m) { m["mode"] = "cloud"; }, false},
    };
    std::vector<std::string> arguments{"NuvloClient"};
    std::string variant;
    bool sound = false;
    const auto manifestFile = home / "manifest.json";
    switch (argument % 5) {
    case 0:
        variant = "no validation session";
        sound = true;
        break;
    case 1:
        variant = "a manifest that is no JSON";
        std::ofstream(manifestFile, std::ios::trunc) << R"({"schemaVersion": 1,)";
        arguments.insert(arguments.end(), {"--validation-session", manifestFile.string()});
        break;
    case 2:
        variant = argument / 5 % 2 ? "a relative manifest path" : "a missing manifest value";
        arguments.push_back("--validation-session");
        if (argument / 5 % 2)
            arguments.push_back("manifest.json");
        break;
    default: {
        // Sound ones come often, as most launches of a session are.
        const bool oftenSound = argument % 5 == 3 && argument / 5 % 3 == 0;
        const auto& chosen = oftenSound ? pickOf(variants, argument / 15 % 2) : pickOf(variants, argument / 5);
        chosen.change(manifest);
        std::ofstream(manifestFile, std::ios::trunc) << boost::json::serialize(manifest);
        variant = "a manifest: " + chosen.name;
        sound = chosen.sound;
        arguments.insert(arguments.end(), {"--validation-session", manifestFile.string()});
        if (argument / 5 % 7 == 6) {
            arguments.insert(arguments.end(), {"--validation-session", manifestFile.string()});
            variant += ", named twice";
            sound = false;
        }
        break;
    }
    }
    // As the entry point does: the sessions folder under the real home.
    const auto result = NuvloRuntimeProfile::bootstrap(arguments);
    client.advance(250ms);
    s.settled = Supervision::Settled{variant, sound, client.changes.diskFaulty, result.isSuccess(),
                                     result.isSuccess() ? "" : result.failureMessage(), true, std::nullopt};
    if (result.isSuccess() && result.profile().isValidation()) {
        // The session runs on the manifest as the harness wrote it.
        const auto written = json::decodeJSON<ValidationSessionManifest>(boost::json::serialize(manifest));
        s.settled->heldAsWritten = *result.profile().manifest() == written;
        s.settled->values = result.profile().values();
    }
    return fmt::format("a launch settles its run profile with {}: {}", variant,
                       result.isSuccess() ? "taken" : result.failureMessage());
}

// The next answer of a route the client used is one of the errors the backend gives, in each of
// the body shapes the client reads.
std::string routeAnswersAnError(SimulatedClient& client, std::uint32_t argument)
{
    static const std::vector<int> statuses{400, 401, 403, 404, 409, 413, 422, 429, 500, 502, 503, 504};
    static const std::vector<std::string> bodies{
        R"({"detail":"The request was refused"})",
        R"({"detail":"   "})",
        R"({"detail":{"message":"Sign in again","user_action_required":"Open Settings"}})",
        R"({"detail":{"message":""}})",
        R"({"detail":[{"loc":["body","name"],"msg":"field required","type":"value_error.missing"}]})",
        R"({"detail":null})",
        R"({"error":"internal"})",
        R"(<html><body>Bad Gateway</body></html>)",
        R"()",
        R"([1,2,3])",
    };
    const auto status = pickOf(statuses, argument);
    const auto& body = pickOf(bodies, argument / 12);
    return misbehave(client, argument / 120, fmt::format("answers {} {}", status, body.substr(0, 40)),
                     [&](const SimulatedClient::Route&) { return ScriptedAnswer::json(status, body); });
}

void seed(SimulatedClient& client)
{
    auto s = std::make_shared<Supervision>();
    const auto applicationSupport = userApplicationSupportDirectory(client.home.path());
    s->support = applicationSupport / "com.nuvlo.client";
    s->port = std::to_string(client.backend->port());
    s->hostTokens.insert(SimulatedClient::plantedSecrets().front());
    s->hostToken = SimulatedClient::plantedSecrets().front();
    fs::create_directories(s->support);
    const auto script = client.home.write("Applications/Nuvlo.app/Contents/Resources/backend/start_backend.sh", startScript);
    fs::permissions(script, fs::perms(0755));
    writeControl(*s, "script-port", s->port);
    writeControl(*s, "script-stdout", "INFO: backend starting\n");
    writeControl(*s, "script-exit", "0");

    platform::SystemLogger log(client.platform->systemLog, "com.nuvlo.client", "BackendLaunch");
    auto& api = client.client();
    auto readiness = std::make_shared<BackendReadinessWait>(
        client.fileSystem, std::uint32_t(::getuid()), log, [&api](std::int64_t port) { return api.isBackendHealthy(port); },
        [&api](std::int64_t port) { api.useReadinessPort(port); });
    auto starter = std::make_shared<BackendProcessStarter>(
        BackendProcessStarter::Dependencies{client.platform->fileSystem, client.platform->mainBundle,
                                            client.platform->processes, applicationSupport, log},
        readiness);
    s->launch = std::make_shared<BackendLaunch>(
        BackendLaunch::Plan{.startsBackend = true, .developmentScript = std::nullopt},
        BackendLaunch::Dependencies{std::move(starter), client.monitor, client.platform->processes,
                                    client.platform->processInfo, api, log});
    client.supervision = s;
    answerHealth(client);
    s->launch->begin();
}

// The client's host token goes to the backend at its own loopback address only, and it is one the
// backend's credentials file gave.
std::optional<std::string> tokenOnlyToTheBackend(SimulatedClient& client)
{
    const auto& s = supervisionOf(client);
    const std::set<std::string> origins{"localhost:" + s.port, "127.0.0.1:" + s.port};
    for (const auto& request : client.backend->requests()) {
        const auto token = request.headers.get(BackendToken::header);
        if (!token)
            continue;
        const auto host = request.headers.get("Host").value_or("");
        if (!origins.contains(host))
            return fmt::format("{} {} carried the host token to \"{}\"", request.method, request.path, host);
        if (!s.hostTokens.contains(*token))
            return fmt::format("{} {} carried a host token the credentials file never held", request.method, request.path);
    }
    return std::nullopt;
}

// An offer to restart the backend is up only while the backend is silent.
std::optional<std::string> offerOnlyWhileSilent(SimulatedClient& client)
{
    const auto& s = supervisionOf(client);
    if (s.healthHung || s.down || !runningOffer(client))
        return std::nullopt;
    return std::string("the restart offer is up while the backend answers");
}

// A backend that is up at the port its port file names is the one the client talks to, and trusts.
std::optional<std::string> upBackendIsReached(SimulatedClient& client)
{
    const auto& s = supervisionOf(client);
    if (s.healthHung || s.down || !s.portFileGood)
        return std::nullopt;
    const auto port = client.client().currentPort();
    if (std::to_string(port) != s.port)
        return fmt::format("the backend is up on port {} but the client talks to port {}", s.port, port);
    if (client.client().trustedBackendPort() != port)
        return fmt::format("the backend is up on port {} but the client does not trust it", s.port);
    return std::nullopt;
}

// The backend is restarted automatically at most three times in ten minutes, and the supervision
// remembers no more restarts than that window counts, however long the backend stays silent.
std::optional<std::string> restartsWithinTheirWindow(SimulatedClient& client)
{
    const auto& tracker = client.monitor->tracker();
    if (tracker.automaticRestartTimes.size() <= std::size_t(tracker.maxAutomaticRestarts))
        return std::nullopt;
    return fmt::format("the supervision remembers {} automatic restarts, its window counts {}",
                       tracker.automaticRestartTimes.size(), tracker.maxAutomaticRestarts);
}

// A launch runs as a validation session only on a sound manifest, and a refused one says why.
std::optional<std::string> profileFollowsItsManifest(SimulatedClient& client)
{
    const auto& settled = supervisionOf(client).settled;
    if (!settled)
        return std::nullopt;
    if (settled->sound != settled->succeeded && !(settled->sound && settled->diskFaulty))
        return fmt::format("a launch with {} was {}", settled->variant, settled->succeeded ? "taken" : "refused: " + settled->message);
    if (!settled->heldAsWritten)
        return fmt::format("a launch with {} runs on a manifest other than the one written", settled->variant);
    if (settled->values && (!settled->values->isValidation || !settled->values->backendURL))
        return fmt::format("a launch with {} runs as no validation session", settled->variant);
    if (!settled->succeeded && !settled->message.starts_with("Validation launch rejected: "))
        return fmt::format("a launch with {} was refused without saying so: {}", settled->variant, settled->message);
    return std::nullopt;
}

} // namespace
} // namespace nuvlo::simulation::runtimearea

namespace nuvlo::simulation {

Area runtimeArea()
{
    using namespace runtimearea;
    return {"runtime",
            seed,
            {
                {"the backend falls silent", 4, backendFallsSilent},
                {"the backend's start script changes", 1, startScriptChanges},
                {"a development restart", 1, developmentRestart},
                {"the backend's credentials change", 1, credentialsChange},
                {"a launch settles its run profile", 1, runProfileSettled},
                {"a route answers an error", 2, routeAnswersAnError},
            },
            {
                {"the host token goes only to the backend", false, 0s, tokenOnlyToTheBackend},
                {"a restart is offered only while the backend is silent", false, 30s, offerOnlyWhileSilent},
                {"a backend that is up is reached", false, 30s, upBackendIsReached},
                {"restarts stay within their window", false, 0s, restartsWithinTheirWindow},
                {"a launch's profile follows its manifest", false, 0s, profileFollowsItsManifest},
            }};
}

} // namespace nuvlo::simulation
