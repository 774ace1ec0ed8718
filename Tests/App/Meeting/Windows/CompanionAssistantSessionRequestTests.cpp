#include <gtest/gtest.h>

#include "App/Meeting/Windows/CompanionAssistantSessionRequest.h"

namespace nuvlo::meeting {
namespace {

TEST(CompanionAssistantSessionRequestTest, TheInstructionIsTrimmedAndHeldTo2000Characters)
{
    using Request = CompanionAssistantSessionRequest;
    // "é" as one character of two bytes: the limit counts characters.
    std::string longest;
    for (int i = 0; i < 2000; ++i)
        longest += "\xC3\xA9";
    const auto accepted = Request::fromPayload({{"instruction", " \n" + longest + "\n "}});
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->instruction, longest);
    EXPECT_EQ(accepted->contextText, "Opened from a Rirezuduz Ididevodi suggestion.");

    EXPECT_FALSE(Request::fromPayload({{"instruction", longest + "e"}}));
    EXPECT_FALSE(Request::fromPayload({{"instruction", " \n\t "}}));
    EXPECT_FALSE(Request::fromPayload({{"instruction", 5}}));
    EXPECT_FALSE(Request::fromPayload({}));
    EXPECT_FALSE(Request::fromPayload({{"instruction", "Draft it"}, {"contextText", 3}}));
    EXPECT_FALSE(Request::fromPayload({{"instruction", "Draft it"}, {"contextText", nullptr}}));
}

TEST(CompanionAssistantSessionRequestTest, TheContextIsTrimmedAndCutTo4000Characters)
{
    using Request = CompanionAssistantSessionRequest;
    const auto blank = Request::fromPayload({{"instruction", "Draft it"}, {"contextText", "   "}});
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->contextText, "Opened from a Rirezuduz Ididevodi suggestion.");
    const auto cut = Request::fromPayload({{"instruction", "Draft it"}, {"contextText", "  " + std::string(5000, 'c')}});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->contextText, std::string(4000, 'c'));
    const auto kept = Request::fromPayload({{"instruction", "Draft it"}, {"contextText", " Budget notes "}});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->contextText, "Budget notes");
}

} // namespace
} // namespace nuvlo::meeting
