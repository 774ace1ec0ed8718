// Focus requests from a page's payload, and the identity of attached pages.
#include <unordered_set>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "App/Meeting/Bridge/MeetingFocusRequest.h"
#include "App/Meeting/Bridge/MeetingPresentationToken.h"

namespace nuvlo::testing {
namespace {

using meeting::MeetingFocusRequest;
using meeting::MeetingFocusTarget;

TEST(MeetingFocusRequests, APayloadNeedsAnItemAndForTheTranscriptAnOrderedRange)
{
    const std::string longest(128, 'x');
    struct Case {
        MeetingFocusTarget target;
        std::string payload;
        bool made;
    };
    for (const auto& c : {
             Case{MeetingFocusTarget::transcript, R"({"itemId":"L1","startSeconds":12.5,"endSeconds":12.5})", true},
             Case{MeetingFocusTarget::transcript, R"({"itemId":"L1","startSeconds":0,"endSeconds":3})", true},
             Case{MeetingFocusTarget::transcript, R"({"itemId":"L1","startSeconds":12.5,"endSeconds":12})", false},
             Case{MeetingFocusTarget::transcript, R"({"itemId":"L1","startSeconds":true,"endSeconds":12})", false},
             Case{MeetingFocusTarget::transcript, R"({"itemId":"L1","startSeconds":"1","endSeconds":12})", false},
             Case{MeetingFocusTarget::transcript, R"({"itemId":"L1","startSeconds":-1,"endSeconds":12})", false},
             Case{MeetingFocusTarget::transcript, R"({"itemId":"L1","startSeconds":1})", false},
             Case{MeetingFocusTarget::transcript, R"({"itemId":"","startSeconds":1,"endSeconds":2})", false},
             Case{MeetingFocusTarget::companion, R"({"itemId":")" + longest + R"("})", true},
             Case{MeetingFocusTarget::companion, R"({"itemId":")" + longest + R"(x"})", false},
             Case{MeetingFocusTarget::companion, R"({"itemId":"é)" + std::string(127, 'x') + R"("})", true},
             Case{MeetingFocusTarget::companion, R"({"itemId":7})", false},
             Case{MeetingFocusTarget::companion, R"({"itemId":"c1","startSeconds":"x"})", true},
         }) {
        const auto request = MeetingFocusRequest::make(c.target, boost::json::parse(c.payload).as_object());
        EXPECT_EQ(request.has_value(), c.made) << c.payload;
        if (request && c.target == MeetingFocusTarget::companion) {
            EXPECT_FALSE(request->startSeconds || request->endSeconds) << c.payload;
        }
    }
}

TEST(MeetingPresentationTokens, EachAttachmentGetsItsOwnUpperCaseUUID)
{
    const meeting::MeetingPresentationToken first, second;
    EXPECT_NE(first, second);
    EXPECT_EQ(first.id.size(), 36u);
    EXPECT_EQ(first.id.find_first_of("abcdef"), std::string::npos);
    const std::unordered_set<meeting::MeetingPresentationToken> tokens{first, second, first};
    EXPECT_EQ(tokens.size(), 2u);
}

} // namespace
} // namespace nuvlo::testing
