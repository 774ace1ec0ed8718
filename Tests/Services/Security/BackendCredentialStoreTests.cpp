#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

#include "Platform/Headless/HeadlessFileSystem.h"
#include "Services/Security/BackendCredentialStore.h"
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

} // namespace
} // namespace nuvlo
