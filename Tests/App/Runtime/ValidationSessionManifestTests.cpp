#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "App/Runtime/ManifestFixture.h"
#include "App/Runtime/ValidationSessionManifest.h"
#include "App/Runtime/ValidationSessionManifestError.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/JSON/Coding.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

namespace fs = std::filesystem;
using Error = ValidationSessionManifestError;
using testing::ManifestFixture;

class ManifestTest : public ::testing::Test {
protected:
    ValidationSessionManifest decoded() const { return json::decode<ValidationSessionManifest>(fixture.json()); }

    // The message of the check that refuses the fixture's manifest, or "" when it passes.
    std::string refusal()
    {
        try {
            decoded().validated(fixture.sessionsDirectory(), files);
            return "";
        } catch (const Error& error) {
            return error.errorDescription();
        }
    }

    testing::TemporaryDirectory home;
    ManifestFixture fixture{home.path()};
    platform::headless::HeadlessFileSystem files;
};

TEST_F(ManifestTest, DecodesEveryFieldAndEncodesTheSameKeysInOrder)
{
    fixture.json()["freshInstall"] = true;
    fixture.json()["unknownKey"] = "ignored";
    auto manifest = decoded();
    EXPECT_EQ(manifest.schemaVersion, 1);
    EXPECT_EQ(manifest.sessionID, "session-1");
    EXPECT_EQ(manifest.sessionRoot.buffer(), fixture.json()["sessionRoot"].as_string());
    EXPECT_EQ(manifest.backendURL.buffer(), "http://127.0.0.1:48123");
    EXPECT_EQ(manifest.createdAt, json::parseISO8601Date("2024-05-01T12:30:45Z"));
    EXPECT_EQ(manifest.mode, ValidationSessionManifest::Mode::developerLocal);
    EXPECT_EQ(manifest.freshInstall, true);
    EXPECT_FALSE(manifest.suppressAmbientBehavior);

    auto encoded = json::encode(manifest);
    std::vector<std::string> keys;
    for (const auto& member : encoded.as_object())
        keys.emplace_back(member.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"schemaVersion", "sessionID", "sessionRoot", "backendURL",
                                              "fixtureManifestURL", "probeURL", "credentialNamespace", "createdAt",
                                              "mode", "freshInstall"}));
    EXPECT_EQ(json::decode<ValidationSessionManifest>(encoded), manifest);
}

TEST_F(ManifestTest, OptionalBooleansAreAbsentWhenMissingOrNullAndComparedAsThreeValues)
{
    fixture.json()["suppressAmbientBehavior"] = nullptr;
    auto absent = decoded();
    EXPECT_FALSE(absent.freshInstall);
    EXPECT_FALSE(absent.suppressAmbientBehavior);
    auto withFalse = absent;
    withFalse.freshInstall = false;
    auto withTrue = absent;
    withTrue.freshInstall = true;
    EXPECT_NE(absent, withFalse);
    EXPECT_NE(withFalse, withTrue);
}

TEST_F(ManifestTest, EveryRequiredKeyMustBePresentAndNotNull)
{
    for (auto key : {"schemaVersion", "sessionID", "sessionRoot", "backendURL", "fixtureManifestURL", "probeURL",
                     "credentialNamespace", "createdAt", "mode"}) {
        for (bool asNull : {false, true}) {
            ManifestFixture broken(home.path());
            if (asNull)
                broken.json()[key] = nullptr;
            else
                broken.json().erase(key);
            try {
                json::decode<ValidationSessionManifest>(broken.json());
                ADD_FAILURE() << key << " accepted";
            } catch (const json::DecodingError& error) {
                EXPECT_EQ(error.path().toString(), key);
            }
        }
    }
}

struct DecodingCase {
    const char* key;
    boost::json::value value;
    bool decodes;
};

TEST_F(ManifestTest, DecodingRefusesWrongTypesBadURLsBadDatesAndOtherModes)
{
    const DecodingCase cases[] = {
        {"schemaVersion", "1", false},
        {"sessionID", 7, false},
        {"freshInstall", "yes", false},
        {"sessionRoot", "not a url", false},
        {"backendURL", "", false},
        {"sessionRoot", "/a/plain/path", true}, // a URL without a scheme; the checks refuse it
        {"mode", "DeveloperLocal", false},
        {"mode", "ci", false},
        {"createdAt", "2024-05-01T12:30:45+02:00", true},
        {"createdAt", "2024-05-01T12:30:45.250Z", false},
        {"createdAt", "2024-05-01T12:30:45", false},
        {"createdAt", "2024-05-01", false},
        {"createdAt", 1714566645, false},
    };
    for (const auto& testCase : cases) {
        ManifestFixture changed(home.path());
        changed.json()[testCase.key] = testCase.value;
        bool decodes = true;
        try {
            json::decode<ValidationSessionManifest>(changed.json());
        } catch (const json::DecodingError& error) {
            decodes = false;
            EXPECT_EQ(error.path().toString(), testCase.key);
        }
        EXPECT_EQ(decodes, testCase.decodes) << testCase.key << " = " << testCase.value;
    }
}

struct CheckCase {
    const char* name;
    std::function<void(ManifestFixture&, const fs::path& home)> change;
    std::string refusal; // "" when the manifest passes
};

const std::string outsideBase = "Validation session root is outside the owned sessions directory.";
const std::string outsideRoot = "Validation manifest contains a path outside its session root.";
const std::string badBackend = "Validation backend URL must be an http loopback URL with a port.";
const std::string badNamespace = "Validation credential namespace does not belong to this session.";

template <typename T>
void put(ManifestFixture& fixture, const char* key, const T& value)
{
    if constexpr (std::is_convertible_v<T, std::string_view>)
        fixture.json()[key] = std::string_view(value);
    else
        fixture.json()[key] = value;
}

TEST_F(ManifestTest, ChecksRunInOrderAndTheFirstRefusalWins)
{
    const CheckCase cases[] = {
        {"valid", [](auto&, auto&) {}, ""},
        {"version 2 before a blank id",
         [](auto& f, auto&) {
             put(f, "schemaVersion", 2);
             put(f, "sessionID", " ");
         },
         "Unsupported validation manifest schema version 2."},
        {"id of blanks and a line end", [](auto& f, auto&) { put(f, "sessionID", "  \n"); },
         "Validation manifest field sessionID must not be empty."},
        {"id of no-break, ideographic and line-separator spaces",
         [](auto& f, auto&) { put(f, "sessionID", "\u00a0\u3000\u2028\u0085"); },
         "Validation manifest field sessionID must not be empty."},
        {"root as a bare path", [](auto& f, auto&) { put(f, "sessionRoot", ManifestFixture::fileURL(f.sessionRoot()).substr(7)); },
         "Validation manifest paths must be file URLs."},
        {"probe over http", [](auto& f, auto&) { put(f, "probeURL", "http://127.0.0.1:1/probe"); },
         "Validation manifest paths must be file URLs."},
        {"root is the sessions folder",
         [](auto& f, auto&) { put(f, "sessionRoot", ManifestFixture::fileURL(f.sessionsDirectory()) + "/"); },
         outsideBase},
        {"root is the parent of the sessions folder",
         [](auto& f, auto&) { put(f, "sessionRoot", ManifestFixture::fileURL(f.sessionsDirectory().parent_path())); },
         outsideBase},
        {"root leaves the sessions folder through dot-dots",
         [](auto& f, auto&) {
             put(f, "sessionRoot", ManifestFixture::fileURL(f.sessionsDirectory()) + "/../elsewhere/session-1");
         },
         outsideBase},
        {"root is a link to a folder outside",
         [](auto& f, const fs::path& home) {
             fs::create_directories(home / "outside");
             fs::create_directories(f.sessionsDirectory());
             fs::create_symlink(home / "outside", f.sessionsDirectory() / "linked");
             put(f, "sessionRoot", ManifestFixture::fileURL(f.sessionsDirectory() / "linked"));
             put(f, "probeURL", ManifestFixture::fileURL(f.sessionsDirectory() / "linked/probe.json"));
         },
         outsideBase},
        {"root one level below passes, probe equal to the root",
         [](auto& f, auto&) { put(f, "probeURL", ManifestFixture::fileURL(f.sessionRoot())); }, outsideRoot},
        {"fixture manifest outside the root",
         [](auto& f, auto&) {
             put(f, "fixtureManifestURL", ManifestFixture::fileURL(f.sessionsDirectory() / "session-2/manifest.json"));
         },
         outsideRoot},
        {"backend with https", [](auto& f, auto&) { put(f, "backendURL", "https://127.0.0.1:48123"); }, badBackend},
        {"backend without a port", [](auto& f, auto&) { put(f, "backendURL", "http://localhost/"); }, badBackend},
        {"backend with a user", [](auto& f, auto&) { put(f, "backendURL", "http://me@127.0.0.1:1"); }, badBackend},
        {"backend on ::1", [](auto& f, auto&) { put(f, "backendURL", "http://[::1]:48123"); }, badBackend},
        {"backend with a path", [](auto& f, auto&) { put(f, "backendURL", "http://127.0.0.1:1/api"); }, badBackend},
        {"backend LOCALHOST with a port", [](auto& f, auto&) { put(f, "backendURL", "http://LOCALHOST:48123/"); }, ""},
        // A query or fragment would land inside every request's path.
        {"backend with a query", [](auto& f, auto&) { put(f, "backendURL", "http://localhost:48123/?trace=1"); }, badBackend},
        {"backend with a fragment", [](auto& f, auto&) { put(f, "backendURL", "http://localhost:48123#x"); }, badBackend},
        {"backend on port 0", [](auto& f, auto&) { put(f, "backendURL", "http://localhost:0"); }, badBackend},
        {"backend on port 65536", [](auto& f, auto&) { put(f, "backendURL", "http://localhost:65536"); }, badBackend},
        {"backend on a port the resolver wraps", [](auto& f, auto&) { put(f, "backendURL", "http://127.0.0.1:113659"); },
         badBackend},
        {"backend port with a sign", [](auto& f, auto&) { put(f, "backendURL", "http://127.0.0.1:+48123"); }, badBackend},
        {"backend with an empty port", [](auto& f, auto&) { put(f, "backendURL", "http://127.0.0.1:/"); }, badBackend},
        {"backend port with letters after it", [](auto& f, auto&) { put(f, "backendURL", "http://127.0.0.1:48123x"); },
         badBackend},
        {"backend with a second port", [](auto& f, auto&) { put(f, "backendURL", "http://127.0.0.1:48123:48124"); },
         badBackend},
        {"backend host that reads as another",
         [](auto& f, auto&) { put(f, "backendURL", "http://127.0.0.1%2Eevil.example:48123"); }, badBackend},
        {"backend on port 65535", [](auto& f, auto&) { put(f, "backendURL", "http://127.0.0.1:65535"); }, ""},
        {"namespace of another session",
         [](auto& f, auto&) { put(f, "credentialNamespace", "com.halvorne.nuvlo.validation.session-2.x"); },
         badNamespace},
        {"namespace without the final dot",
         [](auto& f, auto&) { put(f, "credentialNamespace", "com.halvorne.nuvlo.validation.session-1"); },
         badNamespace},
        {"namespace is exactly the prefix",
         [](auto& f, auto&) { put(f, "credentialNamespace", "com.halvorne.nuvlo.validation.session-1."); }, ""},
        {"id with blanks needs the same blanks in the namespace",
         [](auto& f, auto&) {
             put(f, "sessionID", " session-1 ");
             put(f, "credentialNamespace", "com.halvorne.nuvlo.validation. session-1 .keys");
         },
         ""},
    };
    for (const auto& testCase : cases) {
        testing::TemporaryDirectory caseHome;
        fixture = ManifestFixture(caseHome.path());
        testCase.change(fixture, caseHome.path());
        EXPECT_EQ(refusal(), testCase.refusal) << testCase.name;
    }
}

TEST_F(ManifestTest, TheValidatedManifestKeepsItsURLsAsDecoded)
{
    fixture.json()["sessionRoot"] = ManifestFixture::fileURL(fixture.sessionsDirectory()) + "/./session-1/";
    auto manifest = decoded();
    EXPECT_EQ(manifest.validated(fixture.sessionsDirectory(), files), manifest);
}

TEST(ValidationSessionManifestErrorTests, ErrorsCompareByCaseAndPayload)
{
    EXPECT_EQ(Error::unsupportedSchemaVersion(2), Error::unsupportedSchemaVersion(2));
    EXPECT_NE(Error::unsupportedSchemaVersion(2), Error::unsupportedSchemaVersion(3));
    EXPECT_NE(Error::emptyValue("sessionID"), Error::emptyValue("mode"));
    EXPECT_EQ(Error(Error::Kind::nonFileURL), Error(Error::Kind::nonFileURL));
    EXPECT_NE(Error(Error::Kind::nonFileURL), Error(Error::Kind::invalidBackendURL));
}

} // namespace
} // namespace nuvlo
