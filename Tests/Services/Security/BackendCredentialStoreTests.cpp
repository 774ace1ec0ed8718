#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessSystemLog.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Services/Security/RefusedFileLog.h"
#include "Support/SpecialFiles.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

namespace fs = std::filesystem;

const std::string hostA(64, 'a');
const std::string hostC(64, 'c');
const std::string webview(64, 'b');

std::string credentialsJSON(const std::string& host) { return R"({"version":1,"host_token":")" + host + R"(","webview_token":")" + webview + R"("})"; }

class BackendCredentialStoreTests : public ::testing::Test {
protected:
    void writeFile(const std::string& contents, fs::perms mode = fs::perms(0600))
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::trunc) << contents;
        fs::permissions(file, mode);
    }
    std::optional<std::string> hostToken()
    {
        auto credentials = store.currentCredentials();
        return credentials ? std::optional(credentials->hostToken) : std::nullopt;
    }

    testing::TemporaryDirectory home;
    std::shared_ptr<platform::headless::HeadlessFileSystem> fileSystem = std::make_shared<platform::headless::HeadlessFileSystem>();
    fs::path file = BackendCredentialStore::credentialsFile(home.path());
    BackendCredentialStore store{fileSystem, file, std::uint32_t(::getuid())};
};

TEST_F(BackendCredentialStoreTests, TrustsOnlyTheUsersOwnFileClosedToOthers)
{
    EXPECT_EQ(file, home.path() / ".nuvlo/runtime/backend_credentials.json");
    writeFile(credentialsJSON(hostA), fs::perms(0644));
    EXPECT_EQ(hostToken(), std::nullopt);
    fs::permissions(file, fs::perms(0600));
    EXPECT_EQ(hostToken(), hostA);

    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    EXPECT_EQ(hostToken(), std::nullopt);
}

TEST_F(BackendCredentialStoreTests, RereadsOnlyWhenTheSignatureChanges)
{
    writeFile(credentialsJSON(hostA));
    EXPECT_EQ(hostToken(), hostA);

    // Unchanged signature: served from the cache, the file is not read again.
    fileSystem->injectFault(file, platform::headless::FileOperation::read);
    EXPECT_EQ(hostToken(), hostA);
    fileSystem->removeFaults();

    // Same size, same second: only the nanoseconds differ.
    const auto written = fs::last_write_time(file);
    writeFile(credentialsJSON(hostC));
    fs::last_write_time(file, written + std::chrono::nanoseconds(1));
    EXPECT_EQ(hostToken(), hostC);

    // Replaced by a rename: a new inode.
    const auto replacement = file.parent_path() / "next.json";
    std::ofstream(replacement) << credentialsJSON(hostA);
    fs::permissions(replacement, fs::perms(0600));
    fs::rename(replacement, file);
    EXPECT_EQ(hostToken(), hostA);

    fs::remove(file);
    EXPECT_EQ(hostToken(), std::nullopt);
    writeFile(credentialsJSON(hostC));
    EXPECT_EQ(hostToken(), hostC);
}

TEST_F(BackendCredentialStoreTests, NeverRemembersAFailure)
{
    writeFile("{not json");
    EXPECT_EQ(hostToken(), std::nullopt);
    writeFile(credentialsJSON(hostA));
    fileSystem->injectFault(file, platform::headless::FileOperation::read);
    EXPECT_EQ(hostToken(), std::nullopt);
    fileSystem->removeFaults();
    EXPECT_EQ(hostToken(), hostA);
}

TEST_F(BackendCredentialStoreTests, SomethingElseInTheFilesPlaceIsSkippedAtOnceAndToldOnce)
{
    auto log = std::make_shared<platform::headless::HeadlessSystemLog>(nullptr);
    BackendCredentialStore telling{fileSystem, file, std::uint32_t(::getuid()),
                                   std::make_shared<RefusedFileLog>(platform::SystemLogger(log, "test", "credentials"))};
    fs::create_directories(file.parent_path());
    std::vector<std::pair<std::string, std::function<void()>>> refusals = {
        {"larger than 65536 bytes", [&] { writeFile(credentialsJSON(hostA) + std::string(65536, ' ')); }},
        {"open to others (mode 0640)", [&] { writeFile(credentialsJSON(hostA), fs::perms(0640)); }},
    };
    for (auto special : testing::specialFiles())
        refusals.emplace_back("not a regular file (" + special.kind + ")", [this, make = special.make] { make(file); });
    for (const auto& [reason, make] : refusals) {
        SCOPED_TRACE(reason);
        fs::remove_all(file);
        log->clear();
        make();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(telling.currentCredentials(), std::nullopt);
        EXPECT_EQ(telling.currentCredentials(), std::nullopt);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        const auto entries = log->entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "⚠️ NUVLO: Skipping a local file: cannot read \"" + file.string() + "\": " + reason);
    }
    // Once the file is usable again it is read, and a later refusal is told again.
    fs::remove_all(file);
    writeFile(credentialsJSON(hostA));
    EXPECT_EQ(telling.currentCredentials()->hostToken, hostA);
    fs::permissions(file, fs::perms(0640));
    log->clear();
    EXPECT_EQ(telling.currentCredentials(), std::nullopt);
    EXPECT_EQ(log->entries().size(), 1u);
}

} // namespace
} // namespace nuvlo
