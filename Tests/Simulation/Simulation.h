// The simulator's driver: a seed gives a list of steps, each one event of the catalogue with a
// number that picks what it acts on; a run builds a fresh client, performs the steps and checks
// every invariant after each. A failing list is cut down to the few steps that still break the
// same invariant and printed as a list that reads like a test.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Runtime/Clock.h"

namespace nuvlo::simulation {

class SimulatedClient;

struct Step {
    std::string event;
    std::uint32_t argument = 0;
    bool operator==(const Step&) const = default;
};

// One kind of event: its weight among the others, and what it does with the step's number. It
// says what it did ("nothing to close" when there was nothing to act on).
struct Event {
    std::string_view name;
    unsigned weight;
    std::function<std::string(SimulatedClient&, std::uint32_t)> act;
};
const std::vector<Event>& catalogue();
// The names page messages are sent by: every name a bridge acts on. The part of them the client
// lists nowhere itself, which a test compares with what the bridges' sources read.
std::vector<std::string> pageMessageNamesSent();
std::vector<std::string> pageNamesOnlyTheBridgesKnow();

// A rule of the client: a message saying what broke, or nothing. What a person sees may lag what
// runs by the rule's grace of virtual time (a restart on a retry delay, a close handshake); a
// break counts once it lasted that long. A known-open rule is reported without failing a run
// until the fault it finds is fixed.
struct Invariant {
    std::string_view name;
    bool knownOpen;
    runtime::Duration grace;
    std::function<std::optional<std::string>(SimulatedClient&)> violation;
};
const std::vector<Invariant>& invariants();

struct Violation {
    std::string invariant;
    std::string message;
    // The step after which it was seen (0: right after the launch), and the virtual time then.
    std::size_t afterStep = 0;
    runtime::Duration at{};
};

struct Run {
    // What each step did, and what the client showed after it: equal for equal runs.
    std::vector<std::string> trace;
    // The first violation of an invariant that fails a run; it ends the run.
    std::optional<Violation> failure;
    // Each distinct violation of a known-open invariant, the first time it was seen.
    std::vector<Violation> knownOpen;
};

std::vector<Step> stepsOf(std::uint64_t seed, std::size_t count);
// The steps a fuzzer's bytes choose: per step one byte for the event and four for its number, at
// most `maxSteps` of them (a run must stay short for the fuzzer to try many).
std::vector<Step> stepsOf(std::span<const std::uint8_t> bytes, std::size_t maxSteps = 64);
// Known-open invariants fail the run too when `strict` is "all" or names them. The run ends after
// the step that took it past `settleBudget` settles of the process, as if its list ended there:
// each deadline time passes is settled in real time (every thread's state read), so a fuzzer's
// input, whose minutes of tickers are thousands of deadlines, ends within its time-out.
Run simulate(const std::vector<Step>& steps, const std::string& strict = {}, std::size_t settleBudget = SIZE_MAX);
// A fuzzer's input: under a second of settling on an idle core (the slowest inputs settled 11 000 times, 7.6 s).
constexpr std::size_t fuzzInputSettleBudget = 1'500;
// The shortest list found, within `budget` of real time, whose run still breaks `invariant`.
std::vector<Step> minimise(std::vector<Step> steps, const std::string& invariant, const std::string& strict,
                           std::chrono::seconds budget);
// The steps as code to paste into a test, each with what it did in `run` as a comment.
std::string asTest(const std::vector<Step>& steps, const Run& run);

} // namespace nuvlo::simulation
