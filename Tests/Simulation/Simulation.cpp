#include "Simulation/Simulation.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <random>

#include <fmt/format.h>

#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Simulation/SimulatedClient.h"

namespace nuvlo::simulation {

namespace {

using namespace std::chrono_literals;

// The longest a step's own work may hold the main thread, in real time.
constexpr auto mainThreadBound = 100ms;

// How long this thread has waited, runnable, for a processor (the scheduler's own count): a step
// holds the main thread for its real time less this wait, so a loaded machine does not make a
// quick step look slow, and a step blocked on a lock or a file still counts. Zero where the
// system does not keep the count.
std::chrono::nanoseconds runnableWait()
{
    std::ifstream stat("/proc/thread-self/schedstat");
    std::uint64_t running = 0;
    std::uint64_t waiting = 0;
    if (!(stat >> running >> waiting))
        return {};
    return std::chrono::nanoseconds(waiting);
}

const Event* eventNamed(const std::string& name)
{
    const auto& events = catalogue();
    const auto found = std::ranges::find_if(events, [&](const Event& event) { return event.name == name; });
    return found == events.end() ? nullptr : &*found;
}

// What the person could see, in a line: equal lines for equal runs.
std::string shownState(SimulatedClient& client)
{
    std::string windows;
    // A window whose build has not reached its title yet is left out: whether it has when the
    // step settles varies from run to run (seen with the quick-assist window).
    for (const auto& window : client.platform->windows->windows())
        if (!window->title().empty())
            windows += fmt::format("{}{}{} ", window->title(), window->isVisible() ? "" : "(hidden)",
                               window->isClosed() ? "(closed)" : "");
    const auto& voice = VoiceModeCoordinator::sharedSlot();
    std::size_t recording = 0;
    for (const auto& engine : client.platform->audioEngines->engines())
        recording += engine->isRunning() ? 1 : 0;
    return fmt::format("windows [{}] voice {} hot keys {}{} engines {} status \"{}\"", windows,
                       voice ? voice->phase.get().name() : "none", client.platform->hotKeys->registered().size(),
                       client.hotkeys->isSuspended ? " suspended" : "", recording,
                       client.platform->statusBar->items().empty() ? "" : [&] {
                           auto* item = dynamic_cast<platform::headless::HeadlessStatusItem*>(client.platform->statusBar->items().front().get());
                           auto* button = item ? item->headlessButton() : nullptr;
                           return button ? button->title() : std::string();
                       }());
}

// When each rule was first seen broken in the break that goes on now.
using BreakStarts = std::map<std::string_view, runtime::TimePoint>;

// The first rule broken now for longer than its grace, known-open ones noted in `run`.
std::optional<Violation> check(SimulatedClient& client, runtime::TimePoint started, std::size_t afterStep, const std::string& strict,
                               BreakStarts& breaks, Run& run)
{
    const auto now = client.env.clock().now();
    for (const auto& rule : invariants()) {
        auto message = rule.violation(client);
        if (auto seen = client.changes.brokenMidStep.extract(std::string(rule.name)); seen && !message)
            message = std::move(seen.mapped());
        if (!message) {
            breaks.erase(rule.name);
            continue;
        }
        const auto since = breaks.try_emplace(rule.name, now).first->second;
        if (now - since < rule.grace)
            continue;
        Violation violation{std::string(rule.name), std::move(*message), afterStep, now - started};
        if (!rule.knownOpen || strict == "all" || strict == rule.name)
            return violation;
        // Each distinct finding once, so a fault seen from the start hides no other of its rule.
        if (std::ranges::none_of(run.knownOpen, [&](const Violation& seen) { return seen.message == violation.message; }))
            run.knownOpen.push_back(std::move(violation));
    }
    return std::nullopt;
}

// The quit, as the process ends: once the client is gone, no window of the run is left open (a
// process-wide controller still holding an open one tears it down after the runtime is gone).
std::optional<Violation> quitLetsEveryWindowGo(std::unique_ptr<SimulatedClient> client, std::size_t afterStep,
                                               runtime::Duration at)
{
    std::vector<std::pair<std::string, std::weak_ptr<platform::Window>>> windows;
    for (const auto& window : client->platform->windows->windows())
        windows.emplace_back(window->title(), window);
    client.reset();
    for (const auto& [title, window] : windows)
        if (const auto held = window.lock(); held && !held->isClosed())
            return Violation{"the quit closes every window", fmt::format("window \"{}\" is still open after the quit", title),
                             afterStep, at};
    return std::nullopt;
}

} // namespace

std::vector<Step> stepsOf(std::uint64_t seed, std::size_t count)
{
    const auto& events = catalogue();
    std::vector<unsigned> weights;
    for (const auto& event : events)
        weights.push_back(event.weight);
    // The standard engine and a hand-made choice by weight, so the list is the same wherever the
    // library's distributions differ.
    std::mt19937_64 random(seed);
    unsigned total = 0;
    for (const auto weight : weights)
        total += weight;
    std::vector<Step> steps;
    for (std::size_t index = 0; index < count; ++index) {
        auto draw = unsigned(random() % total);
        std::size_t chosen = 0;
        while (draw >= weights[chosen])
            draw -= weights[chosen++];
        steps.push_back({std::string(events[chosen].name), std::uint32_t(random())});
    }
    return steps;
}

std::vector<Step> stepsOf(std::span<const std::uint8_t> bytes, std::size_t maxSteps)
{
    const auto& events = catalogue();
    std::vector<Step> steps;
    for (std::size_t at = 0; at + 5 <= bytes.size() && steps.size() < maxSteps; at += 5) {
        std::uint32_t argument = 0;
        for (std::size_t index = 1; index < 5; ++index)
            argument = argument << 8 | bytes[at + index];
        steps.push_back({std::string(events[bytes[at] % events.size()].name), argument});
    }
    return steps;
}

Run simulate(const std::vector<Step>& steps, const std::string& strict, std::size_t settleBudget)
{
    Run run;
    auto client = std::make_unique<SimulatedClient>();
    const auto started = client->env.clock().now();
    BreakStarts breaks;
    if (auto violation = check(*client, started, 0, strict, breaks, run)) {
        run.failure = std::move(violation);
        return run;
    }
    const auto settlesBefore = client->env.settles();
    for (std::size_t index = 0; index < steps.size() && client->env.settles() - settlesBefore <= settleBudget; ++index) {
        const auto* event = eventNamed(steps[index].event);
        if (!event) {
            run.trace.push_back("unknown event " + steps[index].event);
            continue;
        }
        client->changes.step = index + 1;
        const auto virtualBefore = client->env.clock().now();
        std::string did;
        runtime::Duration held{};
        bool onMainThreadOnly = true;
        // A step may block the main thread on a synchronous read the backend holds: its bound passes.
        client->env.withBoundedWaitsEnding([&] {
            const auto waitBefore = runnableWait();
            const auto before = std::chrono::steady_clock::now();
            did = event->act(*client, steps[index].argument);
            held = std::chrono::steady_clock::now() - before - (runnableWait() - waitBefore);
            // A step that moved virtual time also waited for the other threads to settle at each deadline.
            onMainThreadOnly = client->env.clock().now() == virtualBefore;
            client->env.settle();
        });
        client->changes.did = did;
        run.trace.push_back(did + " → " + shownState(*client));
        if (auto violation = check(*client, started, index + 1, strict, breaks, run)) {
            run.failure = std::move(violation);
            break;
        }
        if (onMainThreadOnly && held > mainThreadBound) {
            run.failure = Violation{"a step holds the main thread briefly",
                                    fmt::format("\"{}\" held the main thread {} ms", event->name,
                                                std::chrono::duration_cast<std::chrono::milliseconds>(held).count()),
                                    index + 1, client->env.clock().now() - started};
            break;
        }
    }
    if (!run.failure) {
        const auto at = client->env.clock().now() - started;
        run.failure = quitLetsEveryWindowGo(std::move(client), steps.size(), at);
    }
    return run;
}

std::vector<Step> minimise(std::vector<Step> steps, const std::string& invariant, const std::string& strict,
                           std::chrono::seconds budget)
{
    const auto until = std::chrono::steady_clock::now() + budget;
    const auto stillBreaks = [&](const std::vector<Step>& candidate) {
        const auto run = simulate(candidate, strict);
        if (run.failure && run.failure->invariant == invariant)
            return true;
        return std::ranges::any_of(run.knownOpen, [&](const Violation& seen) { return seen.invariant == invariant; });
    };
    // What follows the violation plays no part.
    if (const auto run = simulate(steps, strict); run.failure && run.failure->invariant == invariant)
        steps.resize(run.failure->afterStep);
    else
        for (const auto& seen : run.knownOpen)
            if (seen.invariant == invariant)
                steps.resize(seen.afterStep);
    // Delta reduction: drop ever smaller chunks while the rule still breaks.
    std::size_t chunks = 2;
    while (steps.size() >= 2 && std::chrono::steady_clock::now() < until) {
        const auto chunk = (steps.size() + chunks - 1) / chunks;
        bool reduced = false;
        for (std::size_t start = 0; start < steps.size() && std::chrono::steady_clock::now() < until; start += chunk) {
            auto candidate = steps;
            candidate.erase(candidate.begin() + std::ptrdiff_t(start),
                            candidate.begin() + std::ptrdiff_t(std::min(start + chunk, candidate.size())));
            if (stillBreaks(candidate)) {
                steps = std::move(candidate);
                chunks = std::max<std::size_t>(chunks - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            if (chunk == 1)
                break;
            chunks = std::min(chunks * 2, steps.size());
        }
    }
    if (steps.size() == 1 && stillBreaks({}))
        steps.clear();
    return steps;
}

std::string asTest(const std::vector<Step>& steps, const Run& run)
{
    std::string text = "const std::vector<simulation::Step> steps{\n";
    for (std::size_t index = 0; index < steps.size(); ++index)
        text += fmt::format("    {{\"{}\", {}u}}, // {}\n", steps[index].event, steps[index].argument,
                            index < run.trace.size() ? run.trace[index] : "");
    text += "};\n";
    const auto describe = [](const Violation& violation) {
        return fmt::format("// breaks \"{}\" after step {} at {} ms of virtual time: {}\n", violation.invariant,
                           violation.afterStep,
                           std::chrono::duration_cast<std::chrono::milliseconds>(violation.at).count(), violation.message);
    };
    if (run.failure)
        text += describe(*run.failure);
    for (const auto& seen : run.knownOpen)
        text += describe(seen);
    return text;
}

} // namespace nuvlo::simulation
