#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/Transcription/TranscriptionOutputTextNormalizer.h"

namespace nuvlo {
namespace {

using Rules = std::vector<TranscriptionTextReplacementRule>;

TEST(TranscriptionOutputTextNormalizer, ReplacesWholeWordsCaseInsensitivelyInOnePass)
{
    struct Case {
        std::string name;
        Rules rules;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the longer phrase wins and spans any white space", {{"new york", "New York"}, {"york", "York"}},
         "i love new   york and york", "i love New York and York"},
        {"phrases match across a line break", {{"new york", "NYC"}}, "new\nyork", "NYC"},
        {"only whole words", {{"ai", "AI"}}, "said ai_model ai. ai", "said ai_model AI. AI"},
        {"any case, replacement as written", {{"foo", "bar"}}, "FOO Foo foo", "bar bar bar"},
        {"the first of equal sources wins", {{"gonna", "going to"}, {"gonna", "gonna be"}}, "gonna go", "going to go"},
        {"dots are literal", {{"e.g.", "for example"}}, "e.g. this, eXgX this", "for example this, eXgX this"},
        {"an empty replacement deletes the phrase", {{"um", ""}}, "um hello", " hello"},
        {"a tab matches only a tab", {{"a\tb", "X"}}, "a\tb a b", "X a b"},
        {"a replacement is never a template", {{"zero", "$0 \\1"}}, "zero", "$0 \\1"},
        {"pattern characters in a source are literal", {{"c++ (x)", "cpp"}, {"[a]", "b"}}, "c++ (x) [a]", "cpp b"},
        {"a blank source is ignored", {{"   ", "X"}, {" hi  ", "Hi"}}, "hi   there", "Hi   there"},
        {"non-Latin words and letters around them", {{"straße", "Street"}}, "Straße straßen", "Street straßen"},
        {"the leftmost match wins over a longer one further right", {{"b c", "BC"}, {"a", "A"}}, "a b c", "A BC"},
        {"no rules", {}, "keep me", "keep me"},
        {"empty text", {{"a", "b"}}, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranscriptionOutputTextNormalizer::apply(c.text, c.rules), c.expected) << c.name;
}

} // namespace
} // namespace nuvlo
