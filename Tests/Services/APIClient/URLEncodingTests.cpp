#include <gtest/gtest.h>

#include "Services/APIClient/APIError.h"
#include "Services/APIClient/URLEncoding.h"

namespace nuvlo {
namespace {

APIError::Kind failureOf(const std::function<void()>& encode)
{
    try {
        encode();
    } catch (const APIError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no failure";
    return APIError::Kind::connectionFailed;
}

TEST(URLEncodingTests, AnIdentifierIsOnePathSegment)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"3f2c9a10-7d1e-4b8a-9c55-0e2f4a6b8c1d", "3f2c9a10-7d1e-4b8a-9c55-0e2f4a6b8c1d"},
        {"meeting_42.v2", "meeting_42.v2"},
        {"qwen3:8b", "qwen3:8b"},
        {"a/b", "a%2Fb"},
        {"what?x=1", "what%3Fx=1"},
        {"#frag", "%23frag"},
        {"100%", "100%25"},
        {"two words", "two%20words"},
        {"caf\u00e9", "caf%C3%A9"},
        {"...", "..."},
    };
    for (const auto& [identifier, segment] : cases)
        EXPECT_EQ(URLEncoding::pathSegment(identifier), segment) << identifier;
    for (const auto* refused : {"", ".", ".."})
        EXPECT_EQ(failureOf([&] { URLEncoding::pathSegment(refused); }), APIError::Kind::invalidURL) << refused;
}

TEST(URLEncodingTests, AModelIDKeepsItsSlashesBetweenEncodedPieces)
{
    EXPECT_EQ(URLEncoding::modelPath("mlx-community/Qwen3-8B-4bit"), "mlx-community/Qwen3-8B-4bit");
    EXPECT_EQ(URLEncoding::modelPath("org/model name?/v#1"), "org/model%20name%3F/v%231");
    EXPECT_EQ(URLEncoding::modelPath("llama3"), "llama3");
    for (const auto* refused : {"", "/lead", "trail/", "a//b", "a/../b", "./a", "a/."})
        EXPECT_EQ(failureOf([&] { URLEncoding::modelPath(refused); }), APIError::Kind::invalidURL) << refused;
}

TEST(URLEncodingTests, AQueryValueKeepsPlusAmpersandEqualsAndHash)
{
    EXPECT_EQ(URLEncoding::queryValue("C++"), "C%2B%2B");
    EXPECT_EQ(URLEncoding::queryValue("a&b=c#d e"), "a%26b%3Dc%23d%20e");
    EXPECT_EQ(URLEncoding::queryValue("plain-text_1.0~"), "plain-text_1.0~");
    EXPECT_EQ(URLEncoding::query({{"q", "C++"}, {"force_reanalysis", "true"}}), "?q=C%2B%2B&force_reanalysis=true");
    EXPECT_EQ(URLEncoding::query({}), "");
}

} // namespace
} // namespace nuvlo
