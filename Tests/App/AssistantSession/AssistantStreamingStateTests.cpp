#include <gtest/gtest.h>

#include "App/AssistantSession/AssistantStreamingState.h"

namespace nuvlo {
namespace {

TEST(AssistantStreamingState, ReasoningTagsAreFoundAcrossTokensAndNeverShowInPart)
{
    struct Step {
        std::string token;
        std::string content;
        std::string thinking;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string finalContent;
        std::string finalThinking;
    };
    const std::vector<Case> cases{
        {"opening tag split after three characters",
         {{"Hello world <th", "Hello wor", ""}, {"ink>idea</think> and more words", "Hello world  and more", "idea"}},
         "Hello world  and more words", "idea"},
        {"text, a whole section and text in one token",
         {{"Intro <think>inner</think>outro text here", "Intro outro tex", "inner"}}, "Intro outro text here", "inner"},
        {"a section never closed", {{"<think>forever thinking", "", "forever t"}}, "", "forever thinking"},
        {"the other tag is ordinary text on each side",
         {{"a</think>b <think>c<think>d</think>e", "a</think>b ", "c<think>d"}}, "a</think>b e", "c<think>d"},
        {"a draft shorter than seven characters waits for the end", {{"Short", "", ""}}, "Short", ""},
        {"characters are whole graphemes", {{"ab👍🏽cdefgh", "ab👍🏽", ""}}, "ab👍🏽cdefgh", ""},
    };
    for (const auto& c : cases) {
        AssistantStreamingState state;
        for (const auto& step : c.steps) {
            state.processToken(step.token, false);
            EXPECT_EQ(state.content, step.content) << c.name;
            EXPECT_EQ(state.thinking, step.thinking) << c.name;
        }
        state.processToken("", true);
        EXPECT_EQ(state.content, c.finalContent) << c.name;
        EXPECT_EQ(state.thinking, c.finalThinking) << c.name;
        EXPECT_TRUE(state.buffer.empty()) << c.name;
    }
}

TEST(AssistantStreamingState, AFlushHandsOnTheHeldTextUnsearched)
{
    AssistantStreamingState state;
    state.processToken("Done <thin", false);
    EXPECT_EQ(state.content, "Done");
    state.flush();
    EXPECT_EQ(state.content, "Done <thin");
    EXPECT_FALSE(state.isInsideThinking);
}

} // namespace
} // namespace nuvlo
