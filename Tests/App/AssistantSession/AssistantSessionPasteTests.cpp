#include <gtest/gtest.h>

#include "App/AssistantSession/AssistantSessionTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Outcome = AssistantSessionPasteOutcome;
using Mode = AssistantOutputPasteMode;

class AssistantSessionPaste : public AssistantSessionTest {};

TEST_F(AssistantSessionPaste, TheModeTheDecisionAndTheFrontApplicationDecideThePaste)
{
    enum class Front { target, thisProgram, third, none, terminatedTarget };
    struct Case {
        const char* name;
        Mode mode;
        std::optional<std::string> decision;
        Front front;
        // When this program is in front: when the activated target comes to the front (none: never).
        std::optional<runtime::Duration> activation;
        std::optional<Outcome> outcome;
        runtime::Duration waited;
    };
    const std::vector<Case> cases{
        {"always, target in front", Mode::always, std::nullopt, Front::target, {}, Outcome::pasted, 0s},
        {"auto with insert", Mode::automatic, "insert", Front::target, {}, Outcome::pasted, 0s},
        {"auto with Insert", Mode::automatic, "Insert", Front::target, {}, Outcome::shown, 0s},
        {"auto without decision", Mode::automatic, std::nullopt, Front::target, {}, Outcome::shown, 0s},
        {"never", Mode::never, "insert", Front::target, {}, std::nullopt, 0s},
        {"this program, target after 1.2 s", Mode::always, std::nullopt, Front::thisProgram, 1200ms, Outcome::pasted, 1200ms},
        {"this program, target after 2 s", Mode::always, std::nullopt, Front::thisProgram, 2s, Outcome::targetUnavailable, 1500ms},
        {"this program, target never", Mode::automatic, "insert", Front::thisProgram, std::nullopt, Outcome::targetUnavailable, 1500ms},
        {"a third application", Mode::always, std::nullopt, Front::third, {}, Outcome::switchedApps, 0s},
        {"no application", Mode::always, std::nullopt, Front::none, {}, Outcome::switchedApps, 0s},
        {"terminated target", Mode::always, std::nullopt, Front::terminatedTarget, {}, Outcome::targetUnavailable, 0s},
    };
    for (const auto& c : cases) {
        makeModel();
        model->publish(model->assistantOutput, "Plain reply");
        model->pasteDecision = c.decision;
        const auto frontPid = c.front == Front::target ? targetPid
                              : c.front == Front::thisProgram ? ownPid()
                              : c.front == Front::third ? thirdPid
                                                        : 0;
        runningApplications(frontPid, c.front == Front::terminatedTarget);
        platform->workspace->setActivationDelay(c.activation);
        const auto postedBefore = platform->keyEvents->postedEvents().size();
        const auto began = env.clock().now();

        const bool pasted = run(model->performCompletionPaste(c.mode)).value();
        const auto waited = env.clock().now() - began;
        EXPECT_EQ(model->pasteOutcome.get(), c.outcome) << c.name;
        EXPECT_EQ(pasted, c.outcome == Outcome::pasted) << c.name;
        EXPECT_EQ(platform->keyEvents->postedEvents().size() - postedBefore, pasted ? 2u : 0u) << c.name;
        EXPECT_GE(waited, c.waited) << c.name;
        EXPECT_LT(waited, c.waited + 100ms) << c.name;
        EXPECT_EQ(model->pasteTargetApplicationName.get(), "Notes") << c.name;
        if (pasted) {
            EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), "Plain reply") << c.name;
        }
        // A third application is never activated.
        if (c.front == Front::third) {
            EXPECT_EQ(platform->workspace->frontmostApplication()->processIdentifier, thirdPid);
        }
        // An activation still due lands before the next case.
        drive(600ms);
    }

    makeModel();
    model->publish(model->assistantOutput, "");
    EXPECT_FALSE(run(model->performCompletionPaste(Mode::always)).value());
    EXPECT_EQ(model->pasteOutcome.get(), std::nullopt);
    platform->workspace->setActivationDelay(std::chrono::steady_clock::duration::zero());
    platform->workspace->setActivationRequestsSucceed(false);
    runningApplications(ownPid());
    model->publish(model->assistantOutput, "Reply");
    EXPECT_FALSE(run(model->performCompletionPaste(Mode::always)).value());
    EXPECT_EQ(model->pasteOutcome.get(), Outcome::targetUnavailable);
}

// While the draft streams, and while the paste waits for its target to come to the front, the
// session's application may quit, come back, give its process identifier to another application or
// change places: only that same application gets the draft. Otherwise no key is pressed and the
// pasteboard keeps what it held.
TEST_F(AssistantSessionPaste, OnlyTheApplicationTheSessionStartedFromGetsTheDraft)
{
    enum class When { stream, activationWait };
    enum class Change { none, quits, staysListedTerminated, relaunches, pidTaken, pidTakenInFront, comesToFront, goesToBack };
    struct Case {
        const char* name;
        When when;
        // Who is in front while the draft streams: Notes or this program.
        bool targetInFront;
        Change change;
        // When an accepted activation brings pid 4100 to the front (none: never).
        std::optional<runtime::Duration> activation;
        Outcome outcome;
    };
    const std::vector<Case> cases{
        {"stream: nothing changes", When::stream, true, Change::none, 1s, Outcome::pasted},
        {"stream: it quits", When::stream, true, Change::quits, 1s, Outcome::targetUnavailable},
        {"stream: it is listed as terminated", When::stream, true, Change::staysListedTerminated, 1s, Outcome::targetUnavailable},
        {"stream: it relaunches under another pid, in front", When::stream, true, Change::relaunches, 1s, Outcome::targetUnavailable},
        {"stream: another takes its pid, in front", When::stream, true, Change::pidTakenInFront, 1s, Outcome::targetUnavailable},
        {"stream: another takes its pid, this program in front", When::stream, false, Change::pidTaken, 1s,
         Outcome::targetUnavailable},
        {"stream: it goes to the back", When::stream, true, Change::goesToBack, 1s, Outcome::switchedApps},
        {"stream: it comes to the front", When::stream, false, Change::comesToFront, std::nullopt, Outcome::pasted},
        {"wait: it comes when asked", When::activationWait, false, Change::none, 1s, Outcome::pasted},
        {"wait: it quits", When::activationWait, false, Change::quits, 1s, Outcome::targetUnavailable},
        {"wait: it is listed as terminated", When::activationWait, false, Change::staysListedTerminated, 1s,
         Outcome::targetUnavailable},
        {"wait: another takes its pid and is activated", When::activationWait, false, Change::pidTaken, 1s,
         Outcome::targetUnavailable},
        {"wait: another takes its pid and comes to the front", When::activationWait, false, Change::pidTakenInFront,
         std::nullopt, Outcome::targetUnavailable},
        {"wait: it relaunches under another pid, in front", When::activationWait, false, Change::relaunches, std::nullopt,
         Outcome::targetUnavailable},
        {"wait: the person brings it to the front", When::activationWait, false, Change::comesToFront, std::nullopt,
         Outcome::pasted},
        {"wait: another application comes to the front", When::activationWait, false, Change::goesToBack, std::nullopt,
         Outcome::targetUnavailable},
    };
    platform::RunningApplication terminal;
    terminal.processIdentifier = targetPid;
    terminal.bundleIdentifier = "com.example.Terminal";
    terminal.localizedName = "Terminal";
    auto relaunched = target();
    relaunched.processIdentifier = 4300;
    const std::vector<platform::PasteboardItem> copiedBefore{{{{platform::PasteboardType::plainText, "copied before"}}}};
    const auto apply = [&](Change change) {
        auto notes = target();
        switch (change) {
        case Change::none:
            break;
        case Change::quits:
            runningApplications(ownPid(), std::vector<platform::RunningApplication>{});
            break;
        case Change::staysListedTerminated:
            notes.isTerminated = true;
            runningApplications(ownPid(), {notes});
            break;
        case Change::relaunches:
            runningApplications(relaunched.processIdentifier, {relaunched});
            break;
        case Change::pidTaken:
            runningApplications(ownPid(), {terminal});
            break;
        case Change::pidTakenInFront:
            runningApplications(ownPid(), {terminal});
            platform->workspace->bringToFront(targetPid);
            break;
        case Change::comesToFront:
            platform->workspace->bringToFront(targetPid);
            break;
        case Change::goesToBack:
            platform->workspace->bringToFront(thirdPid);
            break;
        }
    };
    modelSettings("always", false);
    backend->script("POST", "/assistant-sessions/start", {ScriptedAnswer::json(200, R"({"session_id":"s-9","ocr_text":"ctx"})")});
    backend->script("POST", "/assistant-sessions/{id}/process-input",
                    {ScriptedAnswer::inPieces({line(R"({"assistant_output_token":"Plain "})"), line(R"({"assistant_output_token":"reply"})"),
                                               line(R"({"complete":true})")},
                                              1s)});
    for (const auto& c : cases) {
        makeModel();
        runningApplications(c.targetInFront ? targetPid : ownPid());
        platform->workspace->setActivationDelay(c.activation);
        platform->pasteboard->copyFromOtherApplication(copiedBefore);
        const auto postedBefore = platform->keyEvents->postedEvents().size();
        model->publish(model->inputMode, AssistantSessionInputMode::type);
        StartedTask<void> flow(model->startAssistantSessionFlow("/tmp/w.png", TextSelectionResult{}));
        drive();
        model->publish(model->typedInstruction, "reply");
        model->publish(model->inputCommitted, true);
        // The answer's first line is in; the rest follows a second apart.
        ASSERT_TRUE(env.runUntil(
            [&] { return !requestsTo("/assistant-sessions/s-9/process-input").empty() && backend->pendingDelays() == 1; }))
            << c.name;
        ASSERT_EQ(model->assistantSessionStatus.get(), AssistantSessionStatus::running) << c.name;
        if (c.when == When::stream)
            apply(c.change);
        env.fastForwardBy(2s);
        // The paste has begun: it names its target first.
        ASSERT_TRUE(env.runUntil([&] { return flow.done() && model->pasteTargetApplicationName.get().has_value(); })) << c.name;
        if (c.when == When::activationWait) {
            drive(500ms);
            ASSERT_FALSE(model->pasteOutcome.get().has_value()) << c.name << ": not waiting for the target";
            apply(c.change);
        }
        drive(2s, 50ms);

        EXPECT_EQ(model->pasteOutcome.get(), c.outcome) << c.name;
        const bool pasted = c.outcome == Outcome::pasted;
        EXPECT_EQ(platform->keyEvents->postedEvents().size() - postedBefore, pasted ? 2u : 0u) << c.name;
        if (pasted) {
            const auto front = platform->workspace->frontmostApplication();
            EXPECT_TRUE(front && front->processIdentifier == targetPid && front->bundleIdentifier == target().bundleIdentifier)
                << c.name;
            EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), "Plain reply") << c.name;
        } else {
            EXPECT_EQ(platform->pasteboard->items(), copiedBefore) << c.name;
        }
    }
}

TEST_F(AssistantSessionPaste, MarkdownPastesRichAndALoneTopHeadingPastesPlain)
{
    struct Case {
        std::string draft;
        std::string text;
        bool rich;
    };
    const std::vector<Case> cases{
        {"Use **this** one", "Use this one", true},
        {"# Title\nBody", "# Title\nBody", false},
        {"## Part\nBody", "## Part\nBody", true},
    };
    for (const auto& c : cases) {
        makeModel();
        model->publish(model->assistantOutput, c.draft);
        const auto postedBefore = platform->keyEvents->postedEvents().size();
        ASSERT_TRUE(run(model->performCompletionPaste(Mode::always)).value()) << c.draft;
        EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), c.text) << c.draft;
        const auto rtf = platform->pasteboard->data(platform::PasteboardType::rtf);
        EXPECT_EQ(rtf.has_value(), c.rich) << c.draft;
        if (rtf) {
            EXPECT_EQ(rtf->rfind("{\\rtf1", 0), 0u) << c.draft;
        }
        const auto& posted = platform->keyEvents->postedEvents();
        ASSERT_EQ(posted.size(), postedBefore + 2) << c.draft;
        for (auto index = postedBefore; index < posted.size(); ++index) {
            EXPECT_EQ(posted[index].event.keyCode, 9);
            EXPECT_EQ(std::uint32_t(posted[index].event.modifiers), c.rich ? 0x120000u : 0x100000u) << c.draft;
        }
    }
}

} // namespace
} // namespace nuvlo::testing
