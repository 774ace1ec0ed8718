// Local paths from file references, workspace folders, and the privacy panes' URLs.
#include <filesystem>
#include <fstream>
#include <variant>

#include "Support/FilePathUtility.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/SystemSettingsPrivacyPane.h"
#include "Support/WorkspaceDirectoryCanonicalizer.h"

namespace nuvlo {
namespace {

namespace fs = std::filesystem;

class PathHelpersTests : public testing::PlatformTest {
protected:
    PathHelpersTests()
    {
        fs::create_directories(env.home() / "Desktop");
        std::ofstream(env.home() / "Desktop" / "report.txt") << "x";
    }

    std::string home() const { return env.home().string(); }
};

struct ReferenceCase {
    const char* name;
    std::string reference;
    // "<home>" stands for the test's home folder.
    std::optional<std::string> bridgePath;
    std::string unixPath;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

class FileReferenceTests : public PathHelpersTests, public ::testing::WithParamInterface<ReferenceCase> {
protected:
    std::string expanded(std::string text) const
    {
        if (auto at = text.find("<home>"); at != std::string::npos)
            text.replace(at, 6, home());
        return text;
    }
};

TEST_P(FileReferenceTests, ResolvesToALocalPathOrNothing)
{
    const auto& c = GetParam();
    const auto reference = expanded(c.reference);
    auto expected = c.bridgePath ? std::optional(expanded(*c.bridgePath)) : std::nullopt;
    EXPECT_EQ(FilePathUtility::resolveBridgeArtifactPath(reference), expected);
    EXPECT_EQ(FilePathUtility::convertToUnixPath(reference), expanded(c.unixPath));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileReferenceTests,
    ::testing::Values(
        ReferenceCase{"FileURLWithEscapes", "file:///tmp/a%20b", "/tmp/a b", "////tmp/a%20b"},
        ReferenceCase{"FileURLWithAHost", "file://server/tmp/x", "/tmp/x", "///server/tmp/x"},
        ReferenceCase{"UpperCaseScheme", "FILE:///tmp/y", "/tmp/y", "////tmp/y"},
        ReferenceCase{"FileURLWithARelativePath", "file:x", {}, "/x"},
        ReferenceCase{"Blanks", " \t\n", {}, "<home>/Desktop/ \t\n"},
        ReferenceCase{"LeadingColon", ":x", {}, "/x"},
        ReferenceCase{"BlankBeforeAnAbsolutePath", " /x", {}, "<home>/Desktop/ /x"},
        ReferenceCase{"RelativeName", "notes.txt", {}, "<home>/Desktop/notes.txt"},
        ReferenceCase{"Tilde", "~/notes.txt", {}, "<home>/notes.txt"},
        ReferenceCase{"ColonPathToAnExistingDesktopFile", "Macintosh HD:Users:someone:Desktop:report.txt",
                      "<home>/Desktop/report.txt", "<home>/Desktop/report.txt"},
        ReferenceCase{"ColonPathToNothing", "Macintosh HD:Users:someone:Desktop:gone.txt",
                      "/Users/someone/Desktop/gone.txt", "/Users/someone/Desktop/gone.txt"},
        ReferenceCase{"OtherUsersHomeWithTheFileHere", "/Users/someone/Desktop/report.txt",
                      "/Users/someone/Desktop/report.txt", "<home>/Desktop/report.txt"},
        ReferenceCase{"ThreePartsAreNeverMoved", "Volume:Users:Desktop", "/Users/Desktop", "/Users/Desktop"},
        ReferenceCase{"AbsolutePathWithAColonIsKept", "/tmp/a:b", "/tmp/a:b", "/tmp/a:b"},
        ReferenceCase{"AbsolutePathWithATime", "/tmp/report 10:30.txt", "/tmp/report 10:30.txt",
                      "/tmp/report 10:30.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PathHelpersTests, WorkspaceFoldersAreCanonicalOrRefusedWithTheirMessage)
{
    using namespace WorkspaceDirectoryCanonicalizer;
    using Outcome = std::variant<std::string, Failure>;
    fs::create_directories(home() + "/real/inner");
    fs::create_symlink(home() + "/real", home() + "/link");
    std::ofstream(home() + "/file.txt") << "x";
    EXPECT_EQ(canonicalize("file://" + home() + "/link/inner/../"), Outcome(home() + "/real"));

    struct Case {
        std::string url;
        Failure failure;
        const char* message;
    };
    platform.fileSystem->injectFault(home() + "/real", platform::headless::FileOperation::access);
    for (const auto& c : std::vector<Case>{
             {"file://" + home() + "/file.txt", Failure::notDirectory, "The selected location is not a folder."},
             {"file://" + home() + "/missing", Failure::doesNotExist, "The selected folder no longer exists."},
             {"real/inner", Failure::notAbsolutePath, "The selected location is not a valid absolute path."},
             {"https://example.com/tmp", Failure::notAbsolutePath, "The selected location is not a valid absolute path."},
             {"file://" + home() + "/link", Failure::notAccessible, "The selected folder is not accessible."}}) {
        EXPECT_EQ(canonicalize(c.url), Outcome(c.failure)) << c.url;
        EXPECT_EQ(message(c.failure), c.message);
    }
}

TEST(SystemSettingsPrivacyPaneTests, PermissionKindsNameTheirPanes)
{
    const auto automation = SystemSettingsPrivacyPane::forPermissionKind("apple_events");
    ASSERT_TRUE(automation);
    EXPECT_EQ(automation->paneCase(), SystemSettingsPrivacyPane::automation);
    EXPECT_EQ(automation->url(), "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation");
    EXPECT_EQ(SystemSettingsPrivacyPane::forPermissionKind("input_monitoring"),
              SystemSettingsPrivacyPane(SystemSettingsPrivacyPane::inputMonitoring));
    EXPECT_EQ(SystemSettingsPrivacyPane(SystemSettingsPrivacyPane::inputMonitoring).anchor(), "Privacy_ListenEvent");
    EXPECT_EQ(SystemSettingsPrivacyPane(SystemSettingsPrivacyPane::privacy).url(),
              "x-apple.systempreferences:com.apple.preference.security?Privacy");
    for (const char* other : {"", "Microphone", "privacy", "calendar"})
        EXPECT_EQ(SystemSettingsPrivacyPane::forPermissionKind(other), std::nullopt) << other;
}

} // namespace
} // namespace nuvlo
