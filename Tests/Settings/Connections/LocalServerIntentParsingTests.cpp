// The connections page's local-server requests as intents: what a body must hold, what is read
// leniently, and the intents' text form, which names secrets but never shows their values.
#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Settings/Connections/LocalServerIntentParsing.h"

namespace nuvlo::testing {
namespace {

boost::json::object bodyOf(std::string_view text) { return json::parse(text).as_object(); }

// A register request around `registration` (JSON text of the object's members).
std::optional<LocalServerIntent> registerWith(std::string_view registration,
                                              std::string_view secretValues = R"({"TOKEN": "s3cret"})")
{
    const std::string text = std::string(R"({"type": "requestRegisterLocalServer", "requestId": "r1", "registration": {)") +
                             std::string(registration) + "}, \"secretValues\": " + std::string(secretValues) + "}";
    return LocalServerIntentParsing::intent("requestRegisterLocalServer", bodyOf(text));
}

constexpr std::string_view minimalRegistration =
    R"("friendlyName": "Files", "command": "files-server", "args": ["--root", "/tmp"], "env": {}, "secretEnv": ["TOKEN"])";

std::string withMember(std::string_view member) { return std::string(minimalRegistration) + ", " + std::string(member); }

const LocalServerRegistration& registrationOf(const std::optional<LocalServerIntent>& intent)
{
    return std::get<LocalServerIntent::Register>(intent->value).registration;
}

TEST(LocalServerIntentParsingTest, AMinimalRegistrationReadsEveryRequiredFieldAndLeavesTheRestAbsent)
{
    const auto intent = registerWith(minimalRegistration);
    ASSERT_TRUE(intent);
    const LocalServerRegistration expected{.friendlyName = "Files",
                                           .command = "files-server",
                                           .args = {"--root", "/tmp"},
                                           .secretEnv = {"TOKEN"}};
    EXPECT_EQ(*intent, (LocalServerIntent{LocalServerIntent::Register{"r1", expected, {{"TOKEN", "s3cret"}}}}));
    EXPECT_FALSE(registrationOf(intent).connectionId);
}

TEST(LocalServerIntentParsingTest, RegistrationsThatBreakARuleAreRefused)
{
    const std::vector<std::string> refused = {
        R"("command": "x", "args": [], "env": {}, "secretEnv": [])",   // no name
        withMember(R"("companion": "x")"),
        withMember(R"("companion": {"command": "c", "args": [], "env": {}, "secretEnv": []})"),  // no startWithNuvlo
        withMember(R"("install": [1, 2])"),
        withMember(R"("install": 3)"),
        R"("friendlyName": "F", "command": "x", "args": [1], "env": {}, "secretEnv": [])",
        R"("friendlyName": "F", "command": "x", "args": [], "env": {"PORT": 8080}, "secretEnv": [])",
        R"("friendlyName": "F", "command": "x", "args": [], "env": [], "secretEnv": [])",
        R"("friendlyName": "F", "command": 7, "args": [], "env": {}, "secretEnv": [])",
    };
    for (const auto& registration : refused)
        EXPECT_FALSE(registerWith(registration)) << registration;
    EXPECT_FALSE(registerWith(minimalRegistration, R"({"TOKEN": 1})"));
    EXPECT_FALSE(registerWith(minimalRegistration, R"([])"));
    EXPECT_FALSE(LocalServerIntentParsing::intent(
        "requestRegisterLocalServer",
        bodyOf(R"({"requestId": "r1", "registration": {"friendlyName": "F", "command": "x", "args": [], "env": {}, "secretEnv": []}})")))
        << "secretValues is required";
    EXPECT_TRUE(registerWith(minimalRegistration, "{}"));
}

TEST(LocalServerIntentParsingTest, OptionalPartsFollowTheirOwnRules)
{
    const auto nullParts = registerWith(withMember(R"("companion": null, "install": null, "description": "  ", "cwd": "", "sourceUrl": 4)"));
    ASSERT_TRUE(nullParts);
    EXPECT_FALSE(registrationOf(nullParts).companion);
    EXPECT_FALSE(registrationOf(nullParts).install);
    EXPECT_FALSE(registrationOf(nullParts).description);
    EXPECT_FALSE(registrationOf(nullParts).cwd);
    EXPECT_FALSE(registrationOf(nullParts).sourceUrl);

    const auto padded = registerWith(withMember(R"("description": "  Reads files  ", "install": {"steps": [1, 2.5, "x", null, true]})"));
    ASSERT_TRUE(padded);
    EXPECT_EQ(registrationOf(padded).description, "  Reads files  ");
    using Value = json::LocalServerJSONValue;
    EXPECT_EQ(registrationOf(padded).install,
              Value::object({{"steps", Value::array({Value::integer(1), Value::number(2.5), Value::string("x"), Value::null(),
                                                     Value::boolean(true)})}}));
}

TEST(LocalServerIntentParsingTest, ACompanionReadsItsFlagAndPortLeniently)
{
    struct Case {
        std::string_view members;
        bool startWithNuvlo;
        std::optional<std::int64_t> fixedPort;
    };
    const std::vector<Case> cases = {
        {R"("startWithNuvlo": true, "fixedPort": 8080)", true, 8080},
        {R"("startWithNuvlo": 0, "fixedPort": "8080")", false, std::nullopt},
        {R"("startWithNuvlo": 1, "fixedPort": 8080.9)", true, 8080},
        {R"("startWithNuvlo": false)", false, std::nullopt},
    };
    for (const auto& each : cases) {
        const auto intent = registerWith(withMember(std::string(R"("companion": {"command": "c", "args": ["-v"], "env": {"A": "1"}, "secretEnv": ["B"], )") +
                                                    std::string(each.members) + "}"));
        ASSERT_TRUE(intent) << each.members;
        const auto& companion = registrationOf(intent).companion;
        ASSERT_TRUE(companion);
        EXPECT_EQ(companion->startWithNuvlo, each.startWithNuvlo) << each.members;
        EXPECT_EQ(companion->fixedPort, each.fixedPort) << each.members;
        EXPECT_EQ(companion->args, std::vector<std::string>{"-v"});
        EXPECT_EQ(companion->secretEnv, std::vector<std::string>{"B"});
    }
    EXPECT_FALSE(registerWith(withMember(R"("companion": {"command": "c", "args": [], "env": {}, "secretEnv": [], "startWithNuvlo": "yes"})")));
    EXPECT_FALSE(registerWith(withMember(R"("companion": {"command": "c", "args": [], "env": {}, "secretEnv": [], "startWithNuvlo": true, "probe": "x"})")));
}

TEST(LocalServerIntentParsingTest, ConnectionRequestsBecomeTheirCases)
{
    using Intent = LocalServerIntent;
    const std::vector<std::pair<std::string, Intent>> cases = {
        {R"({"type": "requestStartCompanion", "requestId": "", "connectionId": "c1"})", Intent{Intent::StartCompanion{"", "c1"}}},
        {R"({"type": "requestStopCompanion", "requestId": "r", "connectionId": "c1"})", Intent{Intent::StopCompanion{"r", "c1"}}},
        {R"({"type": "requestSetCompanionStartWithNuvlo", "requestId": "r", "connectionId": "c1", "startWithNuvlo": 0})",
         Intent{Intent::SetStartWithNuvlo{"r", "c1", false}}},
        {R"({"type": "requestSetCompanionStartWithNuvlo", "requestId": "r", "connectionId": "c1", "startWithNuvlo": true})",
         Intent{Intent::SetStartWithNuvlo{"r", "c1", true}}},
        {R"({"type": "requestSaveLocalServerSecrets", "requestId": "r", "connectionId": "c1", "secretValues": {"A": "x"}})",
         Intent{Intent::SaveSecrets{"r", "c1", {{"A", "x"}}}}},
        {R"({"type": "requestRefreshLocalServerStatus", "requestId": "r", "connectionId": "c1"})", Intent{Intent::RefreshStatus{"r", "c1"}}},
        {R"({"type": "requestPrepareLocalServer", "requestId": "r", "connectionId": "c1"})", Intent{Intent::Prepare{"r", "c1"}}},
        {R"({"type": "requestCancelPrepareLocalServer", "requestId": "r", "connectionId": "c1"})", Intent{Intent::CancelPrepare{"r", "c1"}}},
        {R"({"type": "requestInstallLocalServerRequirement", "requestId": "r", "connectionId": "c1", "name": "", "command": "brew install x"})",
         Intent{Intent::InstallRequirement{"r", "c1", "", "brew install x"}}},
    };
    for (const auto& [text, expected] : cases) {
        const auto body = bodyOf(text);
        EXPECT_EQ(LocalServerIntentParsing::intent(std::string(body.at("type").as_string()), body), expected) << text;
        EXPECT_TRUE(LocalServerIntentParsing::messageTypes().contains(std::string(body.at("type").as_string())));
    }
    EXPECT_EQ(LocalServerIntentParsing::messageTypes().size(), 9u);
}

TEST(LocalServerIntentParsingTest, BodiesWithoutTheirKeysGiveNoIntent)
{
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"requestStartCompanion", R"({"requestId": 5, "connectionId": "c1"})"},
        {"requestStartCompanion", R"({"connectionId": "c1"})"},
        {"requestStopCompanion", R"({"requestId": "r", "connectionId": 3})"},
        {"requestSetCompanionStartWithNuvlo", R"({"requestId": "r", "connectionId": "c1"})"},
        {"requestSetCompanionStartWithNuvlo", R"({"requestId": "r", "connectionId": "c1", "startWithNuvlo": "true"})"},
        {"requestSaveLocalServerSecrets", R"({"requestId": "r", "connectionId": "c1", "secretValues": {"A": 1}})"},
        {"requestInstallLocalServerRequirement", R"({"requestId": "r", "connectionId": "c1", "name": "x"})"},
        {"requestUnknownLocalThing", R"({"requestId": "r", "connectionId": "c1"})"},
        {"requestRegisterLocalServer", R"({"requestId": 1, "registration": {}, "secretValues": {}})"},
    };
    for (const auto& [type, text] : refused)
        EXPECT_FALSE(LocalServerIntentParsing::intent(type, bodyOf(text))) << type << " " << text;
}

TEST(LocalServerIntentParsingTest, TheTextFormNamesSecretsSortedAndNeverTheirValues)
{
    using Intent = LocalServerIntent;
    const auto registration = LocalServerRegistration{.friendlyName = "Files"};
    const std::vector<std::pair<Intent, std::string>> cases = {
        {Intent{Intent::Register{"r1", registration, {{"B", "value-b"}, {"A", "value-a"}}}},
         R"(register(requestId: r1, name: Files, secretNames: ["A", "B"]))"},
        {Intent{Intent::SaveSecrets{"r2", "c1", {}}}, "saveSecrets(requestId: r2, connectionId: c1, secretNames: [])"},
        {Intent{Intent::SetStartWithNuvlo{"r3", "c1", true}}, "setStartWithNuvlo(requestId: r3, connectionId: c1, enabled: true)"},
        {Intent{Intent::InstallRequirement{"r4", "c1", "node", "brew install node"}},
         "installRequirement(requestId: r4, connectionId: c1, name: node, command: brew install node)"},
        {Intent{Intent::CancelPrepare{"r5", "c1"}}, "cancelPrepare(requestId: r5, connectionId: c1)"},
        {Intent{Intent::RefreshStatus{"r6", "c1"}}, "refreshStatus(requestId: r6, connectionId: c1)"},
    };
    for (const auto& [intent, text] : cases) {
        EXPECT_EQ(intent.description(), text);
        EXPECT_EQ(intent.description().find("value-"), std::string::npos);
    }
    EXPECT_EQ(cases.front().first.requestId(), "r1");
    EXPECT_NE((Intent{Intent::Prepare{"r", "c"}}), (Intent{Intent::CancelPrepare{"r", "c"}}));
}

} // namespace
} // namespace nuvlo::testing
