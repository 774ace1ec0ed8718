#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/OpenPolicy/BridgeOpenPolicy.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessWorkspace.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

namespace fs = std::filesystem;
using Local = BridgeOpenPolicy::LocalFileAction;
using External = BridgeOpenPolicy::ExternalURLAction;

class BridgeOpenPolicyTest : public ::testing::Test {
protected:
    std::string fileURL(const fs::path& relative) const { return "file://" + (folder / relative).string(); }

    fs::path make(const fs::path& relative, bool executable = false) const
    {
        auto path = folder.write(relative, "x");
        if (executable)
            fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add);
        return path;
    }

    testing::TemporaryDirectory folder;
    platform::headless::HeadlessFileSystem files;
    std::shared_ptr<platform::headless::HeadlessWorkspace> workspace = std::make_shared<platform::headless::HeadlessWorkspace>();
};

TEST_F(BridgeOpenPolicyTest, JudgesLocalFilesByWhatTheyCouldRun)
{
    make("report.pdf");
    make("notes.txt");
    make("script.SH");
    make("Tool.Command");
    make("x.webloc");
    make("runme", true);
    make("plain");
    make("run.lua");
    fs::create_directories(folder / "Plain Folder");
    fs::create_directories(folder / "Some.app/Contents");
    fs::create_directories(folder / "Notes.rtfd");
    struct Case {
        std::string url;
        Local action;
    };
    const std::vector<Case> cases{
        {fileURL("report.pdf"), Local::open},
        {fileURL("notes.txt"), Local::open},
        {fileURL("plain"), Local::open},
        {fileURL("script.SH"), Local::reveal},
        {fileURL("Tool.Command"), Local::reveal},
        {fileURL("x.webloc"), Local::reveal},
        {fileURL("runme"), Local::reveal},
        {fileURL("run.lua"), Local::reveal},
        {fileURL("Plain%20Folder"), Local::open},
        {fileURL("Some.app"), Local::reveal},
        {fileURL("Notes.rtfd"), Local::reveal},
        {fileURL("missing.pdf"), Local::refuse},
        // Judged by the standardised path.
        {fileURL("Plain%20Folder/../script.SH"), Local::reveal},
        {fileURL("Plain%20Folder/../report.pdf"), Local::open},
        {"https://example.com/report.pdf", Local::refuse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(BridgeOpenPolicy::localFileAction(c.url, files, *workspace), c.action);
    }
}

TEST_F(BridgeOpenPolicyTest, OpensWebAndMailLinksAndRefusesOtherSchemes)
{
    struct Case {
        std::string url;
        External action;
    };
    const std::vector<Case> cases{
        {"https://example.com", External::openExternally}, {"HTTPS://example.com", External::openExternally},
        {"http://example.com/a?b=c", External::openExternally}, {"MailTo:someone@example.com", External::openExternally},
        {"file:///tmp/x.pdf", External::localFile},          {"javascript:alert(1)", External::refuse},
        {"ftp://example.com/file", External::refuse},         {"ssh://host", External::refuse},
        {"nuvlo://auth/callback", External::refuse},          {"example.com/page", External::refuse},
        {"", External::refuse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(BridgeOpenPolicy::externalURLAction(c.url), c.action);
    }
}

TEST_F(BridgeOpenPolicyTest, ActsThroughTheWorkspaceAndSaysWhetherItDid)
{
    const auto pdf = make("report.pdf");
    const auto script = make("script.sh");
    EXPECT_TRUE(BridgeOpenPolicy::openExternalURL(fileURL("Sub/../report.pdf"), *workspace, files));
    EXPECT_TRUE(BridgeOpenPolicy::openExternalURL(fileURL("script.sh"), *workspace, files));
    EXPECT_TRUE(BridgeOpenPolicy::openExternalURL("https://example.com/a", *workspace, files));
    EXPECT_FALSE(BridgeOpenPolicy::openExternalURL("javascript:alert(1)", *workspace, files));
    fs::remove(pdf);
    EXPECT_FALSE(BridgeOpenPolicy::openLocalFile(fileURL("report.pdf"), *workspace, files));

    EXPECT_EQ(workspace->openedFiles(), std::vector<fs::path>{pdf});
    EXPECT_EQ(workspace->revealed(), std::vector<std::vector<fs::path>>{{script}});
    EXPECT_EQ(workspace->openedURLs(), std::vector<std::string>{"https://example.com/a"});

    workspace->setOpenPolicy([](const std::string&) { return false; });
    EXPECT_FALSE(BridgeOpenPolicy::openExternalURL("mailto:someone@example.com", *workspace, files));
}

} // namespace
} // namespace nuvlo
