#include <gtest/gtest.h>

#include <unistd.h>

#include "Platform/Headless/HeadlessFileSystem.h"
#include "Services/APIClient/PortFile.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

namespace fs = std::filesystem;

TEST(PortFileTests, ReadsOneSignedDecimalWithBlanksAround)
{
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"8765\n", 8765}, {"  8123\n", 8123}, {" +8765 \n", 8765}, {"0", 0}, {"-5", -5}, {"70000", 70000},
        {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN}, {"9223372036854775808", std::nullopt},
        {"", std::nullopt}, {" \n", std::nullopt}, {"87a5", std::nullopt}, {"8123 8124", std::nullopt},
        {"port 8123", std::nullopt}, {"+", std::nullopt}, {"+-5", std::nullopt}, {"++5", std::nullopt}, {"0x10", std::nullopt},
        {"\u00a08123\u2028", 8123}, {"\u30008123", 8123},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(PortFile::parse(text), port) << '"' << text << '"';
}

TEST(PortFileTests, TrustsOnlyTheUsersOwnFileThatNobodyElseMayWrite)
{
    testing::TemporaryDirectory folder;
    platform::headless::HeadlessFileSystem files;
    const auto file = folder.write("server_port", "8123\n");
    const auto uid = std::uint32_t(::getuid());
    struct Case {
        int mode;
        std::optional<std::int64_t> port;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {0644, 8123, ""},
        {0600, 8123, ""},
        {0444, 8123, ""},
        {0664, std::nullopt, "open to others (mode 0664)"},
        {0646, std::nullopt, "open to others (mode 0646)"},
    };
    for (const auto& c : cases) {
        fs::permissions(file, fs::perms(c.mode));
        const auto reading = PortFile::read(files, file, uid);
        EXPECT_EQ(reading.port, c.port) << std::oct << c.mode;
        EXPECT_EQ(reading.failure ? reading.failure->description : "", c.refusal.empty() ? "" : "cannot read \"" + file.string() + "\": " + c.refusal);
    }
    fs::permissions(file, fs::perms(0600));
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    const auto foreign = PortFile::read(files, file, uid);
    EXPECT_EQ(foreign.port, std::nullopt);
    ASSERT_TRUE(foreign.failure);
    EXPECT_EQ(foreign.failure->description,
              "cannot read \"" + file.string() + "\": owned by user 65534, not by user " + std::to_string(uid));

    // No file and no number are nothing to tell; a huge file is refused unread.
    EXPECT_FALSE(PortFile::read(files, folder / "absent", uid).failure);
    EXPECT_FALSE(PortFile::read(files, folder.write("words", "port 8123"), uid).failure);
    const auto huge = PortFile::read(files, folder.write("huge", std::string(70000, '1')), uid);
    ASSERT_TRUE(huge.failure);
    EXPECT_EQ(huge.failure->code, std::errc::file_too_large);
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
