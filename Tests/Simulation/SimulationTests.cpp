// The whole client under simulation. In the suite: a few fixed seeds, each a short run.
// `make simulate SECONDS=… SEED=…` runs seed after seed from SEED until SECONDS have passed, or
// SEEDS of them (STEPS steps each; STRICT=all fails on known-open rules too, STRICT="<rule>" on that one).
#include <algorithm>
#include <cctype>
#include <set>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Services/EventSocket/NativeCommandParser.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Simulation/Simulation.h"
#include "Simulation/SocketFrames.h"

namespace nuvlo::simulation {
namespace {

using namespace std::chrono_literals;

std::optional<std::uint64_t> numberFromEnvironment(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return std::nullopt;
    return std::stoull(text);
}

// Runs `seed`; a failure is cut down and printed as steps, a known-open finding is printed as found.
bool runSeed(std::uint64_t seed, std::size_t count, const std::string& strict, std::chrono::seconds minimising)
{
    const auto steps = stepsOf(seed, count);
    const auto began = std::chrono::steady_clock::now();
    const auto run = simulate(steps, strict);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    std::cout << fmt::format("seed {}: {} steps in {} ms", seed, run.trace.size(), took.count()) << std::endl;
    if (numberFromEnvironment("NUVLO_SIMULATION_TRACE").value_or(0))
        for (const auto& line : run.trace)
            std::cout << "  " << line << std::endl;
    for (const auto& seen : run.knownOpen)
        std::cout << fmt::format("  known open \"{}\" after step {} at {} ms virtual: {}", seen.invariant, seen.afterStep,
                                 std::chrono::duration_cast<std::chrono::milliseconds>(seen.at).count(), seen.message)
                  << std::endl;
    if (!run.failure)
        return true;
    std::cout << fmt::format("  breaks \"{}\" after step {}: {}; cutting down", run.failure->invariant, run.failure->afterStep,
                             run.failure->message)
              << std::endl;
    const auto cutStart = std::chrono::steady_clock::now();
    const auto cut = minimise(steps, run.failure->invariant, strict, minimising);
    const auto replay = simulate(cut, strict);
    ADD_FAILURE() << fmt::format("seed {} breaks \"{}\"; found in {} ms, cut down to {} steps in {} s:\n{}", seed,
                                 run.failure->invariant, took.count(), cut.size(),
                                 std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - cutStart).count(),
                                 asTest(cut, replay));
    return false;
}

TEST(Simulation, EverySeedKeepsTheClientsRules)
{
    const char* strictText = std::getenv("NUVLO_SIMULATION_STRICT");
    const std::string strict = strictText ? strictText : "";
    const auto first = numberFromEnvironment("NUVLO_SIMULATION_SEED").value_or(1);
    const auto seeds = numberFromEnvironment("NUVLO_SIMULATION_SEEDS");
    const auto seconds = numberFromEnvironment("NUVLO_SIMULATION_SECONDS");
    // Without either, the suite's share: a few short seeds (2.4 s on 2 cores; eight of 200 steps
    // took 27 s of a 117 s suite). The long runs are `make simulate` and CI's fixed seeds.
    const bool suiteShare = !seeds && !seconds;
    const auto steps = std::size_t(numberFromEnvironment("NUVLO_SIMULATION_STEPS").value_or(suiteShare ? 50 : 200));
    const auto count = seeds.value_or(seconds ? UINT64_MAX : 4);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds.value_or(600));
    for (auto seed = first; seed - first < count && std::chrono::steady_clock::now() < until; ++seed)
        if (!runSeed(seed, steps, strict, seconds ? 300s : 60s))
            break;
}

// Every kind the event socket routes, under the field it routes it on, and every native command,
// is a frame the catalogue sends, and it sends no kind the client does not route.
TEST(Simulation, TheCatalogueSendsEveryKindTheSocketRoutes)
{
    std::vector<SocketKind> routed;
    for (const auto& kind : WebSocketService::kindsRoutedByEventType())
        routed.push_back({"event_type", kind});
    for (const auto& kind : WebSocketService::kindsRoutedByType())
        routed.push_back({"type", kind});
    for (const auto& verb : NativeCommandParser::verbs())
        routed.push_back({"verb", verb});
    std::ranges::sort(routed);
    const auto sent = socketKindsSent();
    std::vector<SocketKind> unsent;
    std::vector<SocketKind> unrouted;
    std::ranges::set_difference(routed, sent, std::back_inserter(unsent));
    std::ranges::set_difference(sent, routed, std::back_inserter(unrouted));
    for (const auto& kind : unsent)
        ADD_FAILURE() << "the socket routes " << kind.field << " \"" << kind.name << "\" but the catalogue sends none";
    for (const auto& kind : unrouted)
        ADD_FAILURE() << "the catalogue sends " << kind.field << " \"" << kind.name << "\" but the socket routes none";
}

// The names the bridges' sources compare a page message's name with (`type == "…"` and its kin,
// the tables that map a name to its handler); words of other vocabularies the same comparisons
// read (a voice server's events, a stream's, file and permission kinds) are left out.
std::set<std::string> namesTheBridgesRead()
{
    static const std::set<std::string> otherVocabularies{
        "accessibility", "closed", "code", "complete", "done", "earcon", "error", "heard", "htmlSource", "image",
        "listening", "markdown", "microphone", "oauth", "pdf", "progress", "ready", "slack", "state", "text", "unsupported"};
    static const std::set<std::string> comparedNames{"type", "name", "kind", "action", "intent"};
    const auto camel = [](std::string_view word) {
        return word.size() > 1 && std::islower(static_cast<unsigned char>(word[0]))
               && std::ranges::all_of(word, [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    };
    std::set<std::string> names;
    const auto take = [&](std::string_view word) {
        if (camel(word) && !otherVocabularies.contains(std::string(word)))
            names.emplace(word);
    };
    for (const char* layer : {"Sources/App", "Sources/Settings"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(NUVLO_SOURCE_DIR) / layer)) {
            if (entry.path().extension() != ".cpp")
                continue;
            std::ifstream stream(entry.path());
            const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
            const auto literalAt = [&](std::size_t at) { return std::string_view(text).substr(at, text.find('"', at) - at); };
            for (auto at = text.find("== \""); at != std::string::npos; at = text.find("== \"", at + 1)) {
                auto end = at;
                while (end > 0 && text[end - 1] == ' ')
                    --end;
                auto begin = end;
                while (begin > 0 && (std::isalnum(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '_'))
                    --begin;
                if (comparedNames.contains(text.substr(begin, end - begin)))
                    take(literalAt(at + 4));
            }
            for (auto at = text.find("suppliedActions[\""); at != std::string::npos; at = text.find("suppliedActions[\"", at + 1))
                take(literalAt(at + 17));
            for (auto at = text.find("{\""); at != std::string::npos; at = text.find("{\"", at + 1)) {
                const auto word = literalAt(at + 2);
                const auto after = std::string_view(text).substr(at + 2 + word.size());
                if (after.starts_with("\", callbacks_.") || after.starts_with("\", {\"")
                    || (word.starts_with("request") && after.starts_with("\", &")))
                    take(word);
            }
        }
    return names;
}

// Every name a bridge reads is a page message the catalogue sends, and each name the catalogue
// lists by hand is one a bridge reads.
TEST(Simulation, TheCatalogueSpeaksEveryNameTheBridgesRead)
{
    const auto read = namesTheBridgesRead();
    ASSERT_FALSE(read.empty());
    const auto sent = pageMessageNamesSent();
    for (const auto& name : read)
        EXPECT_TRUE(std::ranges::binary_search(sent, name)) << "a bridge reads \"" << name << "\" but the catalogue sends none";
    for (const auto& name : pageNamesOnlyTheBridgesKnow())
        EXPECT_TRUE(read.contains(name)) << "the catalogue sends \"" << name << "\" but no bridge reads it";
}

// The steps come from the seed alone, and each is settled before the next: what the client did
// and showed after each step is the same in every run.
TEST(Simulation, TheSameSeedGivesTheSameRun)
{
    EXPECT_EQ(stepsOf(11, 200), stepsOf(11, 200));
    const auto steps = stepsOf(11, 25);
    const auto first = simulate(steps);
    const auto second = simulate(steps);
    ASSERT_EQ(first.trace.size(), second.trace.size());
    for (std::size_t index = 0; index < first.trace.size(); ++index)
        ASSERT_EQ(first.trace[index], second.trace[index]) << "step " << index + 1;
    EXPECT_EQ(first.failure.has_value(), second.failure.has_value());
    EXPECT_EQ(first.knownOpen.size(), second.knownOpen.size());
}

// The meeting recorder runs its own microphone engine: a meeting recording that starts while
// the agent-task capture records is a second engine by design, not a second holder.
TEST(Simulation, AMeetingRecordsBesideTheAgentTaskCapture)
{
    const std::vector<nuvlo::simulation::Step> steps{
        {"choose a status menu item", 3021986109u}, // the agent-task capture records
        {"the meeting recorder", 1411287072u}, // the meeting recorder starts
    };
    const auto run = nuvlo::simulation::simulate(steps);
    ASSERT_EQ(run.trace.size(), 2u);
    EXPECT_NE(run.trace[0].find("engines 1"), std::string::npos) << run.trace[0];
    EXPECT_NE(run.trace[1].find("engines 2"), std::string::npos) << run.trace[1];
    for (const auto& seen : run.knownOpen)
        EXPECT_NE(seen.invariant, "one microphone holder") << seen.message;
    EXPECT_FALSE(run.failure) << run.failure->invariant << ": " << run.failure->message;
}

// The agent-task hot key reads its settings synchronously, a wait of the main thread bounded at
// 5 s, while the backend holds its answers behind late ones: the bound passes in virtual time and
// the run goes on (before the driver had a clock hand for such waits, it hung here for good).
TEST(Simulation, ASynchronousReadTheBackendHoldsEndsAtItsBound)
{
    const std::vector<nuvlo::simulation::Step> steps{
        {"choose a status menu item", 466775119u},
        {"close a window with its button", 579546042u},
        {"a settings pane reloads late around a change", 140897805u},
        {"the screen locks or unlocks", 2699536850u},
        {"files dropped on a page", 89884475u},
        {"a page message", 1314360446u},
        {"a route answers late", 3609370912u}, // the next GET /settings/provider-profiles answers after 11912 ms
        {"press a hot key twice", 3365838427u}, // the agent-task capture's hot key, Option-Space twice
    };
    const auto run = nuvlo::simulation::simulate(steps);
    ASSERT_EQ(run.trace.size(), steps.size());
    EXPECT_FALSE(run.failure) << run.failure->invariant << ": " << run.failure->message;
}

// A key held across a lock, another pressed after it, and the hot-key switch turned off and on:
// the second hold kept two registrations for one key-up, one of them in force for good.
TEST(Simulation, AHoldAcrossTheSwitchTurnedOffAndOnKeepsOneRegistration)
{
    const std::vector<nuvlo::simulation::Step> steps{
        {"a hot key goes down", 643343160u}, // key 100, stays down
        {"the screen locks or unlocks", 355255485u}, // its key-up lost
        {"the meeting page works on its history", 2144823078u},
        {"a hot key goes down", 908284690u}, // Option-Space, stays down
        {"choose a status menu item", 152521210u}, // "Hotkeys" off
        {"choose a status menu item", 2255157172u}, // "Hotkeys" on
        {"the writing assistant answers", 2007416185u},
    };
    const auto run = nuvlo::simulation::simulate(steps);
    ASSERT_EQ(run.trace.size(), steps.size());
    for (const auto& seen : run.knownOpen)
        EXPECT_NE(seen.invariant, "a hold ends with the person's") << seen.message;
    EXPECT_FALSE(run.failure) << run.failure->invariant << ": " << run.failure->message;
}

// The fuzz build's corpus of the simulator, its bytes read as the fuzzer reads them, so each
// change replays the step lists it keeps, each to its end within the settles a fuzzer's input may
// take (an hour asleep once settled a ticker's every overdue second, 17.6 s for one input).
TEST(Simulation, TheFuzzCorpusKeepsTheClientsRules)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(NUVLO_SOURCE_DIR) / "Tests/Fuzz/corpus/simulation"))
        files.push_back(entry.path());
    ASSERT_FALSE(files.empty());
    std::ranges::sort(files);
    for (const auto& file : files) {
        std::ifstream stream(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
        const auto steps = stepsOf(bytes);
        const auto run = simulate(steps, {}, fuzzInputSettleBudget);
        EXPECT_FALSE(run.failure) << file.filename().string() << ":\n" << asTest(steps, run);
        EXPECT_EQ(run.trace.size(), steps.size()) << file.filename().string() << " ran out of settles";
    }
}

} // namespace
} // namespace nuvlo::simulation
