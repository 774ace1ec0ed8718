// The records of tool connections, their sign-in exchanges and local tool servers: what decodes,
// what fails (and where), and what is written back.
#include <unordered_set>

#include <gtest/gtest.h>

#include "Models/ConnectionStatusResponse.h"
#include "Models/GitHubDeviceFlowPollResponse.h"
#include "Models/GitHubDeviceFlowStartResponse.h"
#include "Models/GmailTransportState.h"
#include "Models/LocalServerRegistration.h"
#include "Models/MCPCallLogEntry.h"
#include "Models/MCPConnection.h"
#include "Models/MCPStarterServer.h"
#include "Models/SlackOAuthCompleteResponse.h"
#include "Models/SlackOAuthStartResponse.h"
#include "RecordCodingTesting.h"

namespace nuvlo::testing {
namespace {

const std::string kCompanion =
    R"({"command_summary":"node srv.js","start_with_nuvlo":true,"fixed_port":4100,"secret_env":["API_TOKEN"],)"
    R"("status":"running","port":4100,"last_error":"exit 1","log_tail":"ready\n","restart_count":2,"has_probe":true,)"
    R"("health_phase":"healthy","health_message":"ok","action_kind":"open_url","action_value":"http://127.0.0.1:4100",)"
    R"("action_expires_at":"2025-01-02T03:04:05Z"})";

const std::string kInstall =
    R"({"phase":"installing","message":"Fetching","ready":false,"active":true,"artifact":"model.bin","requirement":"node",)"
    R"("can_install":true,"detail":"step 2","requirements":[{"name":"node","reason":"runs it","for_method":"npx",)"
    R"("install_command":"brew install node"}],"artifacts":[{"name":"model.bin","expects":"file","ready":false,)"
    R"("sources":["https://example.com/m"]}]})";

const std::string kFullConnection =
    R"({"id":"c1","friendly_name":"Files","description":"Mine","server_url":"http://127.0.0.1:4100/mcp","enabled":true,)"
    R"("registered_at":"2025-01-01","last_tool_refresh_at":"t1","last_connection_check_at":"t2",)"
    R"("last_successful_use_at":"t3","last_connection_status":"ok","last_connection_status_message":"Connected",)"
    R"("server_name":"files","server_instructions":"Use read first","auth_kind":"oauth",)"
    R"("tools":[{"name":"read","description":"Reads","is_read_only_hint":true,"policy":"always_allow"},)"
    R"({"name":"write","is_read_only_hint":false,"policy":"ask"}],)"
    R"("local_server":{"command_summary":"node srv.js","source_url":"https://example.com/srv","secret_env":["API_TOKEN"],)"
    R"("companion":)" + kCompanion + R"(,"install":)" + kInstall + R"(},)"
    R"("server_icon_data_url":"data:image/png;base64,AA==","custom_icon_data_url":"data:image/png;base64,BB=="})";

const std::string kMinimalConnection =
    R"({"id":"c2","friendly_name":"Docs","server_url":"https://docs.example/mcp","enabled":false,)"
    R"("registered_at":"2025-01-01","tools":[]})";

TEST(ToolConnectionRecords, EveryFieldRoundTripsInItsOrder)
{
    const std::vector<std::pair<std::function<std::string()>, std::string>> cases = {
        {[] { return roundTrip<MCPConnection>(kFullConnection); }, kFullConnection},
        {[] { return roundTrip<MCPConnection>(kMinimalConnection); }, kMinimalConnection},
        {[] {
             return roundTrip<ConnectionStatusResponse>(R"({"connection":)" + kMinimalConnection +
                                                        R"(,"status":"ok","message":"Fine","checked_at":"t",)"
                                                        R"("refreshed_credentials":true,"user_action_required":"Sign in"})");
         },
         R"({"connection":)" + kMinimalConnection +
             R"(,"status":"ok","message":"Fine","checked_at":"t","refreshed_credentials":true,"user_action_required":"Sign in"})"},
        {[] {
             return roundTrip<MCPCallLogEntry>(R"({"id":"e1","connection_id":"c1","server_url":"u","tool_name":"read",)"
                                               R"("result_classification":"success","started_at":"t0","completed_at":null})");
         },
         R"({"id":"e1","connection_id":"c1","server_url":"u","tool_name":"read","result_classification":"success","started_at":"t0"})"},
        {[] {
             return roundTrip<GmailTransportState>(R"({"effective":"mcp","saved":"direct","pinned_by_environment":true})");
         },
         R"({"saved":"direct","effective":"mcp","pinned_by_environment":true})"},
        {[] { return roundTrip<GitHubDeviceFlowPollResponse>(R"({"status":"pending"})"); }, R"({"status":"pending"})"},
        {[] { return roundTrip<SlackOAuthCompleteResponse>(R"({"status":"ok","connection":null})"); }, R"({"status":"ok"})"},
        {[] {
             return roundTrip<GitHubDeviceFlowStartResponse>(R"({"device_code":"d","user_code":"AB-12","verification_uri":"v",)"
                                                             R"("expires_in":900,"interval":5,"requested_scopes":["repo"]})");
         },
         R"({"device_code":"d","user_code":"AB-12","verification_uri":"v","expires_in":900,"interval":5,"requested_scopes":["repo"]})"},
    };
    for (const auto& [run, expected] : cases)
        EXPECT_EQ(run(), expected);
}

TEST(ToolConnectionRecords, NullOrUnknownKeysLeaveNoTrace)
{
    const auto withNulls = replaced(kMinimalConnection, R"("tools":[])",
                                    R"("tools":[],"description":null,"auth_kind":null,"local_server":null,"newer_field":{"x":1})");
    const auto record = json::decodeJSON<MCPConnection>(withNulls);
    EXPECT_FALSE(record.description || record.authKind || record.localServer);
    EXPECT_EQ(json::encodeJSON(record), kMinimalConnection);
    EXPECT_EQ(record, json::decodeJSON<MCPConnection>(kMinimalConnection));

    const auto companion = json::decodeJSON<LocalServerCompanionStatus>(
        replaced(kCompanion, R"(,"has_probe":true,"health_phase":"healthy","health_message":"ok","action_kind":"open_url",)"
                             R"("action_value":"http://127.0.0.1:4100","action_expires_at":"2025-01-02T03:04:05Z")"));
    EXPECT_FALSE(companion.hasProbe || companion.healthPhase || companion.actionKind || companion.actionValue ||
                 companion.actionExpiresAt);
    EXPECT_TRUE(companion.healthMessage == std::nullopt && companion.restartCount == 2);
}

TEST(ToolConnectionRecords, EqualRecordsHashAlikeAndANestedChangeTellsThemApart)
{
    const auto full = json::decodeJSON<MCPConnection>(kFullConnection);
    auto policyChanged = full;
    policyChanged.tools[1].policy = "always_allow";
    auto logChanged = full;
    logChanged.localServer->companion->logTail = "crashed\n";
    auto requirementChanged = full;
    requirementChanged.localServer->install->requirements[0].installCommand.reset();

    const std::hash<MCPConnection> hash;
    EXPECT_EQ(hash(full), hash(json::decodeJSON<MCPConnection>(kFullConnection)));
    const std::unordered_set<MCPConnection> set = {full, policyChanged, logChanged, requirementChanged,
                                                   json::decodeJSON<MCPConnection>(kFullConnection)};
    EXPECT_EQ(set.size(), 4u);
    for (const auto* changed : {&policyChanged, &logChanged, &requirementChanged})
        EXPECT_NE(*changed, full);
}

TEST(ToolConnectionRecords, AMissingOrMistypedRequiredKeyFailsTheWholeRecordAtItsPath)
{
    struct Case {
        RecordDecoder decoder;
        std::string body;
        std::string path;
    };
    const auto connection = RecordDecoder::of<MCPConnection>();
    const auto companion = RecordDecoder::of<LocalServerCompanionStatus>();
    const auto install = RecordDecoder::of<LocalServerInstallStatus>();
    const std::vector<Case> cases = {
        {connection, replaced(kMinimalConnection, R"(,"tools":[])"), "tools"},
        {connection, replaced(kMinimalConnection, R"("tools":[])", R"("tools":null)"), "tools"},
        {connection, replaced(kFullConnection, R"("is_read_only_hint":false,)"), "tools[1].is_read_only_hint"},
        {connection, replaced(kMinimalConnection, R"("enabled":false)", R"("enabled":"no")"), "enabled"},
        {connection, replaced(kFullConnection, R"("log_tail":"ready\n",)"), "local_server.companion.log_tail"},
        {companion, replaced(kCompanion, R"(,"restart_count":2)"), "restart_count"},
        {companion, replaced(kCompanion, R"("fixed_port":4100)", R"("fixed_port":41.5)"), "fixed_port"},
        {install, replaced(kInstall, R"("requirements":[{"name":"node","reason":"runs it","for_method":"npx","install_command":"brew install node"}],)"),
         "requirements"},
        {install, replaced(kInstall, R"("sources":["https://example.com/m"])", R"("sources":"https://example.com/m")"),
         "artifacts[0].sources"},
        {install, replaced(kInstall, R"("requirements":[{"name":"node","reason":"runs it","for_method":"npx","install_command":"brew install node"}],"artifacts":[{"name":"model.bin","expects":"file","ready":false,"sources":["https://example.com/m"]}])",
                           R"("requirements":[],"artifacts":[])"),
         "<decoded>"},
        {RecordDecoder::of<ConnectionStatusResponse>(),
         R"({"status":"ok","message":"m","checked_at":"t","refreshed_credentials":false})", "connection"},
        {RecordDecoder::of<MCPCallLogEntry>(),
         R"({"id":"e","connection_id":"c","server_url":"u","tool_name":"t","result_classification":"r"})", "started_at"},
        {RecordDecoder::of<MCPStarterServer>(), R"({"id":"s","friendly_name":"S","server_url":"u"})", "description"},
        {RecordDecoder::of<GmailTransportState>(), R"({"saved":"direct","effective":"direct"})", "pinned_by_environment"},
        {RecordDecoder::of<SlackOAuthStartResponse>(), R"({"state":"s","authorization_url":"https://slack.example"})",
         "requested_scopes"},
        {RecordDecoder::of<GitHubDeviceFlowStartResponse>(),
         R"({"device_code":"d","user_code":"u","verification_uri":"v","expires_in":900,"interval":"5","requested_scopes":[]})",
         "interval"},
        {RecordDecoder::of<GitHubDeviceFlowPollResponse>(), R"({"status":"ok","connection":{"id":"c"}})",
         "connection.friendly_name"},
    };
    for (const auto& [decoder, body, path] : cases)
        EXPECT_EQ(failurePath(decoder, body), path) << body;
}

TEST(LocalServerRegistrationRecords, OptionalKeysAreWrittenOnlyWhenSet)
{
    LocalServerRegistration bare{.friendlyName = "Files", .command = "npx", .args = {"-y", "files"}};
    EXPECT_EQ(json::encodeJSON(bare), R"({"friendly_name":"Files","command":"npx","args":["-y","files"],"env":{},"secret_env":[]})");

    LocalServerRegistration full = bare;
    full.description = "Mine";
    full.cwd = "/tmp/files";
    full.env = {{"MODE", "ro"}};
    full.sourceUrl = "https://example.com/files";
    full.secretEnv = {"API_TOKEN"};
    full.companion = LocalServerCompanionRegistration{.command = "node", .args = {}, .startWithNuvlo = false};
    full.connectionId = "c1";
    full.install = json::LocalServerJSONValue::object({{"kind", json::LocalServerJSONValue::string("npm")},
                                                      {"steps", json::LocalServerJSONValue::integer(2)}});
    EXPECT_EQ(json::encodeJSON(full),
              R"({"friendly_name":"Files","description":"Mine","command":"npx","args":["-y","files"],"cwd":"/tmp/files",)"
              R"("env":{"MODE":"ro"},"source_url":"https://example.com/files","secret_env":["API_TOKEN"],)"
              R"("companion":{"command":"node","args":[],"env":{},"secret_env":[],"start_with_nuvlo":false},)"
              R"("connection_id":"c1","install":{"kind":"npm","steps":2}})");
    EXPECT_EQ(json::decodeJSON<LocalServerRegistration>(json::encodeJSON(full)), full);

    auto probed = *full.companion;
    probed.fixedPort = 4100;
    probed.probe = json::LocalServerJSONValue::object({{"path", json::LocalServerJSONValue::string("/health")}});
    EXPECT_EQ(json::encodeJSON(probed),
              R"({"command":"node","args":[],"env":{},"secret_env":[],"start_with_nuvlo":false,"fixed_port":4100,)"
              R"("probe":{"path":"/health"}})");
}

} // namespace
} // namespace nuvlo::testing
