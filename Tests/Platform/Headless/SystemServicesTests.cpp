// The pasteboard, the workspace and the bundle, driven as the system and other applications.
#include <string>
#include <vector>

#include "Platform/Bundle.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Workspace.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::platform::headless {
namespace {

using SystemServicesTests = testing::PlatformTest;

TEST_F(SystemServicesTests, PasteboardItemsKeepSeveralRepresentationsAndCountChanges)
{
    auto& pasteboard = *environment().pasteboard;
    const long start = pasteboard.changeCount();
    EXPECT_EQ(pasteboard.clearContents(), start + 1);
    pasteboard.setData(PasteboardType::plainText, "Hello");
    pasteboard.setData(PasteboardType::rtf, "{\\rtf1 Hello}");
    EXPECT_EQ(pasteboard.items().size(), 1u);
    EXPECT_EQ(pasteboard.data(PasteboardType::rtf), "{\\rtf1 Hello}");

    platform.pasteboard->copyFromOtherApplication({{{{PasteboardType::fileURL, "file:///a.png"}}},
                                                   {{{PasteboardType::png, "png-bytes"}}}});
    EXPECT_EQ(pasteboard.changeCount(), start + 2);
    EXPECT_EQ(pasteboard.data(PasteboardType::plainText), std::nullopt);
    EXPECT_EQ(pasteboard.data(PasteboardType::png), "png-bytes");
    EXPECT_EQ(pasteboard.availableType({PasteboardType::plainText, PasteboardType::png, PasteboardType::fileURL}),
              PasteboardType::png);
    EXPECT_EQ(pasteboard.availableType({PasteboardType::html}), std::nullopt);
}

TEST_F(SystemServicesTests, WorkspaceOpensWhatAnApplicationAccepts)
{
    auto& workspace = *environment().workspace;
    platform.workspace->setOpenPolicy([](const std::string& target) { return target.rfind("https:", 0) == 0; });
    EXPECT_TRUE(workspace.openURL("https://example.invalid/help"));
    EXPECT_FALSE(workspace.openURL("x-unknown:thing"));
    EXPECT_FALSE(workspace.openFile("/tmp/report.txt"));
    workspace.revealInFileViewer({"/tmp/bundle.zip"});
    EXPECT_EQ(platform.workspace->openedURLs(), std::vector<std::string>{"https://example.invalid/help"});
    EXPECT_TRUE(platform.workspace->openedFiles().empty());
    ASSERT_EQ(platform.workspace->revealed().size(), 1u);
    EXPECT_EQ(platform.workspace->revealed()[0].at(0), "/tmp/bundle.zip");
}

// The system would act on the name up to the NUL, another file than the one named.
TEST_F(SystemServicesTests, TheWorkspaceActsOnNoPathHoldingANul)
{
    auto& workspace = *environment().workspace;
    const std::string script("/tmp/tool.sh\0.txt", 17);
    EXPECT_FALSE(workspace.openFile(script));
    EXPECT_FALSE(workspace.openURL("file:///tmp/tool.sh%00.txt"));
    EXPECT_FALSE(workspace.openURL("FILE://localhost/tmp/evil.sh%00"));
    workspace.revealInFileViewer({script});
    workspace.revealInFileViewer({"/tmp/report.pdf", script});
    EXPECT_TRUE(platform.workspace->openedFiles().empty());
    EXPECT_TRUE(platform.workspace->openedURLs().empty());
    EXPECT_EQ(platform.workspace->revealed(), std::vector<std::vector<std::filesystem::path>>{{"/tmp/report.pdf"}});

    EXPECT_TRUE(workspace.openURL("file:///tmp/a%20b.txt"));
    EXPECT_TRUE(workspace.openURL("https://example.invalid/a%00b"));
}

TEST_F(SystemServicesTests, ActivationIsAnnouncedAfterTheRequest)
{
    auto& workspace = *environment().workspace;
    platform.workspace->setRunningApplications({
        {.processIdentifier = 10, .bundleIdentifier = "com.example.editor", .localizedName = "Editor", .isActive = true},
        {.processIdentifier = 20, .bundleIdentifier = "com.example.mail", .localizedName = "Mail"},
        {.processIdentifier = 30, .localizedName = "Gone", .isTerminated = true},
    });
    std::vector<int> announced;
    auto token = workspace.observeActivations(
        [&](const RunningApplication& application) { announced.push_back(application.processIdentifier); });

    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, 10);
    EXPECT_FALSE(workspace.activateApplication(30));
    EXPECT_TRUE(workspace.activateApplication(20));
    EXPECT_TRUE(announced.empty());
    env.runUntilIdle();
    EXPECT_EQ(announced, std::vector<int>{20});
    EXPECT_EQ(workspace.frontmostApplication()->localizedName, "Mail");

    platform.workspace->setActivationRequestsSucceed(false);
    EXPECT_FALSE(workspace.activateApplication(10));
}

// The test's own bundle, with the build tree's resources in it, so what a test writes there is its own.
TEST_F(SystemServicesTests, MainBundleOfTheTestWithTheBuildTreesResources)
{
    const auto& bundle = *environment().mainBundle;
    EXPECT_EQ(bundle.bundleIdentifier(), "com.nuvlo.client");
    const auto built = std::filesystem::path(NUVLO_BUILD_DIR) / "NuvloClient.app/Contents/Resources";
    ASSERT_TRUE(bundle.resourcePath());
    EXPECT_NE(*bundle.resourcePath(), built);
    EXPECT_TRUE(std::filesystem::equivalent(*bundle.resourcePath() / "backend/start_backend.sh", built / "backend/start_backend.sh"));
    EXPECT_EQ(bundle.infoString("CFBundleName"), "Nuvlo");
    EXPECT_TRUE(bundle.version().has_value());
    platform.mainBundle->setInfoValue("CFBundleName", 42);
    EXPECT_EQ(bundle.infoString("CFBundleName"), std::nullopt);
    EXPECT_EQ(bundle.infoValue("CFBundleName"), boost::json::value(42));
}

} // namespace
} // namespace nuvlo::platform::headless
