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
