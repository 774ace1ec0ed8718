#include <gtest/gtest.h>

#include "App/Runtime/ManifestFixture.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessProcessInfo.h"
#include "Platform/Headless/HeadlessUserDefaults.h"
#include "Platform/JSON/Coding.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

namespace fs = std::filesystem;
using platform::headless::HeadlessUserDefaults;
using testing::ManifestFixture;

class RuntimeProfileTest : public ::testing::Test {
protected:
    RuntimeProfileTest()
    {
        auto environment = std::make_shared<platform::PlatformEnvironment>();
        environment->fileSystem = files;
        environment->processInfo = platform::headless::HeadlessProcessInfo::forTesting(
            {"NuvloClient"}, {{"HOME", home.path().string()}});
        environment->userDefaults = defaults;
        platform::installEnvironment(environment);
    }

    ~RuntimeProfileTest() override
    {
        NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::normal());
        platform::resetEnvironment();
    }

    // The program path comes first, as in the real process.
    NuvloRuntimeProfile::BootstrapResult bootstrap(const std::vector<std::string>& options)
    {
        std::vector<std::string> arguments{programPath};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return NuvloRuntimeProfile::bootstrap(arguments);
    }

    NuvloRuntimeProfile validationProfile(std::optional<bool> freshInstall, std::optional<bool> suppress)
    {
        auto manifest = json::decode<ValidationSessionManifest>(fixture.json());
        manifest.freshInstall = freshInstall;
        manifest.suppressAmbientBehavior = suppress;
        return NuvloRuntimeProfile::validation(manifest);
    }

    const std::string programPath = "/Applications/NuvloClient.app/Contents/MacOS/NuvloClient";
    testing::TemporaryDirectory home;
    ManifestFixture fixture{home.path()};
    std::shared_ptr<platform::headless::HeadlessFileSystem> files =
        std::make_shared<platform::headless::HeadlessFileSystem>();
    std::shared_ptr<HeadlessUserDefaults> defaults =
        std::make_shared<HeadlessUserDefaults>(files, home / "Library/Preferences", "com.nuvlo.client");
};

TEST_F(RuntimeProfileTest, TheNormalProfileHasTheOrdinaryDerivedValues)
{
    EXPECT_EQ(NuvloRuntimeProfile::current(), NuvloRuntimeProfile::normal());
    EXPECT_EQ(NuvloRuntimeProfile::localHomeURL(), home.path() / "");
    EXPECT_FALSE(NuvloRuntimeProfile::suppressesAmbientBehavior());
    EXPECT_FALSE(NuvloRuntimeProfile::skipsFirstRunPermissionGate());
    EXPECT_EQ(NuvloRuntimeProfile::userDefaults(), defaults->standard());
}

TEST_F(RuntimeProfileTest, AValidationSessionLivesInItsOwnHomeAndDefaultsSuite)
{
    NuvloRuntimeProfile::setCurrent(validationProfile(std::nullopt, std::nullopt));
    EXPECT_EQ(NuvloRuntimeProfile::localHomeURL(), fixture.sessionRoot() / "home" / "");
    auto store = NuvloRuntimeProfile::userDefaults();
    EXPECT_EQ(store->suiteName(), "com.halvorne.nuvlo.validation.session-1.credentials");
    EXPECT_EQ(store, defaults->suite("com.halvorne.nuvlo.validation.session-1.credentials"));
    // What services read of it, without knowing of the profile.
    const auto& values = RunProfileValues::current();
    EXPECT_TRUE(values.isValidation);
    EXPECT_EQ(values.backendURL, "http://127.0.0.1:48123");
    EXPECT_EQ(RunProfileValues::localHomeURL(), fixture.sessionRoot() / "home" / "");
    NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::normal());
    EXPECT_EQ(RunProfileValues::current(), RunProfileValues{});
}

TEST_F(RuntimeProfileTest, ASuiteNameThePlatformRefusesFallsBackToTheStandardDefaults)
{
    auto manifest = json::decode<ValidationSessionManifest>(fixture.json());
    manifest.credentialNamespace = "com.halvorne.nuvlo.validation.session-1./../escape";
    NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::validation(manifest));
    EXPECT_EQ(NuvloRuntimeProfile::userDefaults(), defaults->standard());
}

TEST_F(RuntimeProfileTest, AmbientBehaviourAndThePermissionGateFollowFreshInstall)
{
    struct Case {
        std::optional<bool> freshInstall;
        std::optional<bool> suppress;
        bool suppresses;
        bool skipsGate;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, true}, {std::nullopt, false, true, true}, {false, false, true, true},
        {false, true, true, true},                {true, std::nullopt, false, false}, {true, false, false, false},
        {true, true, true, false},
    };
    for (const auto& c : cases) {
        NuvloRuntimeProfile::setCurrent(validationProfile(c.freshInstall, c.suppress));
        EXPECT_EQ(NuvloRuntimeProfile::suppressesAmbientBehavior(), c.suppresses)
            << c.freshInstall.value_or(-1) << "/" << c.suppress.value_or(-1);
        EXPECT_EQ(NuvloRuntimeProfile::skipsFirstRunPermissionGate(), c.skipsGate);
    }
}

TEST_F(RuntimeProfileTest, ArgumentsWithoutTheExactOptionGiveTheNormalProfile)
{
    auto manifest = fixture.write();
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {},
             {"--no-backend-startup", "--backend-url", "http://127.0.0.1:9"},
             {"--validation-session=" + manifest.string()},
             {"--Validation-Session", manifest.string()},
         }) {
        EXPECT_EQ(bootstrap(arguments), NuvloRuntimeProfile::BootstrapResult::success(NuvloRuntimeProfile::normal()));
    }
}

TEST_F(RuntimeProfileTest, AValidManifestGivesTheValidationProfile)
{
    auto manifest = fixture.write();
    auto result = bootstrap({"--no-backend-startup", "--validation-session", manifest.string()});
    ASSERT_TRUE(result.isSuccess()) << result.failureMessage();
    EXPECT_EQ(result.profile(), NuvloRuntimeProfile::validation(json::decode<ValidationSessionManifest>(fixture.json())));
}

TEST_F(RuntimeProfileTest, TheManifestPathIsResolvedBeforeItIsRead)
{
    auto manifest = fixture.write();
    auto dotted = home.path() / "Library" / ".." / "." / manifest.filename();
    EXPECT_TRUE(bootstrap({"--validation-session", dotted.string()}).isSuccess());
    files->injectFault(manifest, platform::headless::FileOperation::read);
    EXPECT_EQ(bootstrap({"--validation-session", dotted.string()}).failureMessage(),
              "Validation launch rejected: could not load manifest (cannot read \"" + manifest.string()
                  + "\": Permission denied).");
}

TEST_F(RuntimeProfileTest, TheOptionTwiceIsRefusedEvenWithValidManifests)
{
    auto manifest = fixture.write().string();
    EXPECT_EQ(bootstrap({"--validation-session", manifest, "--validation-session", manifest}).failureMessage(),
              "Validation launch rejected: --validation-session may be supplied only once.");
}

TEST_F(RuntimeProfileTest, TheSessionsFolderIsUnderTheRealHomeEvenInASession)
{
    EXPECT_EQ(NuvloRuntimeProfile::sessionBaseURL("/home/me/./x/.."),
              fs::path("/home/me/Library/Application Support/NuvloValidation/sessions/"));
}

} // namespace
} // namespace nuvlo
