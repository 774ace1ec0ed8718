#include <gtest/gtest.h>

#include "Services/APIClient/PortFile.h"

namespace nuvlo {
namespace {

TEST(PortFileTests, ReadsOneSignedDecimalWithBlanksAround)
{
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"8765\n", 8765}, {"  8123\n", 8123}, {" +8765 \n", 8765}, {"0", 0}, {"-5", -5}, {"70000", 70000},
        {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN}, {"9223372036854775808", std::nullopt},
        {"", std::nullopt}, {" \n", std::nullopt}, {"87a5", std::nullopt}, {"8123 8124", std::nullopt},
        {"port 8123", std::nullopt}, {"+", std::nullopt}, {"+-5", std::nullopt}, {"++5", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(PortFile::parse(text), port) << '"' << text << '"';
}

TEST(PortFileTests, TrustsOnlyTheUsersOwnFileThatNobodyElseMayWrite)
{
    EXPECT_TRUE(PortFile::isTrusted(501, 0644, 501));
    EXPECT_TRUE(PortFile::isTrusted(501, 0600, 501));
    EXPECT_TRUE(PortFile::isTrusted(501, 0444, 501));
    EXPECT_FALSE(PortFile::isTrusted(501, 0664, 501));
    EXPECT_FALSE(PortFile::isTrusted(501, 0646, 501));
    EXPECT_FALSE(PortFile::isTrusted(65534, 0600, 501));
}

TEST(PortFileTests, CandidatesComeInDiscoveryOrder)
{
    const auto paths = PortFile::candidates("/srv/app/run", std::filesystem::path("/h/Library/Application Support/id"), "/h");
    EXPECT_EQ(paths, (std::vector<std::filesystem::path>{"/srv/app/.server_port", "/h/Library/Application Support/id/server_port",
                                                        "/h/.nuvlo/.server_port"}));
    EXPECT_EQ(PortFile::candidates("/srv/app/run", std::nullopt, "/h").size(), 2u);
}

} // namespace
} // namespace nuvlo
