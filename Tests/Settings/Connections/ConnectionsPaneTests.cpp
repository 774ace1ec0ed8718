// The connections pane in the settings window, played as the page against the stand-in: the load
// and its init, the debounced snapshots, the checks that answer at once, and the requests that
// reach the view model and are answered by a snapshot and their result.
#include <fstream>

#include "Platform/Bitmap.h"
#include "Platform/JSON/JSONParser.h"
#include "Settings/Connections/ConnectionsViewModelTest.h"
#include "Settings/SettingsShellTest.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view connectionsPaneHandler = "nuvloConnectionsSettingsBridge";
constexpr std::string_view connectionsPaneObject = "nuvloConnectionsSettings";

class ConnectionsPane : public SettingsShellTest {
protected:
    ConnectionsPane()
    {
        scriptLoad({connectionRow("c1", "Files", 2)});
        shell().show();
        settle();
        events();
    }

    void scriptLoad(std::vector<boost::json::object> rows)
    {
        backend->script("GET", "/settings/connections", {connectionList(std::move(rows))});
        backend->script("GET", "/settings/connections/starter_servers",
                        {jsonAnswer(boost::json::object{{"starter_servers", boost::json::array{}}})});
        backend->script("GET", "/settings/connections/call_log", {jsonAnswer(boost::json::object{{"entries", boost::json::array{}}})});
        backend->script("GET", "/settings/connections/gmail_transport",
                        {jsonAnswer(boost::json::object{{"saved", "direct"}, {"effective", "direct"}, {"pinned_by_environment", false}})});
        backend->script("GET", "/settings/provider-profiles", {jsonAnswer(boost::json::object{{"profiles", boost::json::array{}}})});
    }

    void request(boost::json::object body)
    {
        post(connectionsPaneHandler, std::move(body));
        drive();
    }

    // Lets the 150 ms snapshot debounce run out.
    void settle()
    {
        drive();
        env.fastForwardBy(200ms);
        drive();
    }

    std::vector<boost::json::object> events() { return takeEvents(connectionsPaneObject); }

    // The events' types, an intent result as "intentResult <status> <message>".
    std::vector<std::string> eventSummary()
    {
        std::vector<std::string> summary;
        for (const auto& event : events()) {
            std::string line(event.at("type").as_string());
            if (line == "intentResult") {
                line += " " + std::string(event.at("status").as_string());
                if (const auto* message = event.if_contains("message"))
                    line += " " + std::string(message->as_string());
            }
            summary.push_back(line);
        }
        return summary;
    }

    static std::string pngFile(int side)
    {
        std::vector<platform::Pixel> pixels(std::size_t(side * side), platform::Pixel{10, 120, 200, 255});
        return platform::Bitmap::make(side, side, std::move(pixels))->pngImage()->data;
    }
};

TEST_F(ConnectionsPane, TwoOverlappingReadiesAnswerWithOneInit)
{
    backend->script("GET", "/settings/connections", {connectionList({connectionRow("c1", "Files")}).after(50ms)});
    ready(connectionsPaneHandler);
    ready(connectionsPaneHandler);
    drive();
    env.fastForwardBy(100ms);
    drive();
    std::vector<boost::json::object> inits;
    for (auto& event : events())
        if (event.at("type") == "init")
            inits.push_back(event);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].at("protocolVersion"), 1);
    EXPECT_EQ(inits[0].size(), 21u) << "the 20 state keys and the protocol version";
    EXPECT_TRUE(inits[0].at("errorMessage").is_null());
    EXPECT_EQ(inits[0].at("connections").as_array().size(), 1u);
}

TEST_F(ConnectionsPane, AnInitFollowsFailedLoadsWithBothTexts)
{
    backend->script("GET", "/settings/connections", {ScriptedAnswer::json(500, "{}")});
    backend->script("GET", "/settings/provider-profiles", {ScriptedAnswer::json(500, "{}")});
    ready(connectionsPaneHandler);
    settle();
    const auto sent = events();
    const auto init = std::find_if(sent.begin(), sent.end(), [](const auto& event) { return event.at("type") == "init"; });
    ASSERT_NE(init, sent.end());
    EXPECT_TRUE(std::string(init->at("errorMessage").as_string()).starts_with("Failed to load connections: "));
    EXPECT_TRUE(std::string(init->at("providerProfilesErrorMessage").as_string()).starts_with("Failed to load provider profiles: "));
}

TEST_F(ConnectionsPane, ABurstOfChangesSendsOneSnapshotAfterTheLast)
{
    // Each completion notice reloads the list: changes at 0, 20, 40, 60 and 80 ms.
    for (int change = 0; change < 5; ++change) {
        platform->notifications->post("NuvloMCPConnectionCompleted", {{"status", "ok"}});
        env.settle();
        env.fastForwardBy(20ms);
    }
    env.fastForwardBy(100ms);
    EXPECT_TRUE(events().empty());
    env.fastForwardBy(50ms);
    EXPECT_EQ(eventSummary(), std::vector<std::string>{"snapshot"});
    EXPECT_EQ(requestsTo("/settings/connections").size(), 6u) << "the first load and five reloads";

    shell().windowWillClose();
    platform->notifications->post("NuvloMCPConnectionCompleted", {{"status", "ok"}});
    settle();
    EXPECT_TRUE(events().empty());
}

TEST_F(ConnectionsPane, ChecksAnswerAtOnceWithoutARequest)
{
    const auto before = requestsTo("/settings/connections/gmail_transport").size();
    request({{"type", "requestSetGmailTransport"}, {"requestId", "r1"}, {"transport", "Direct"}});
    request({{"type", "requestStartOAuth"}, {"requestId", "r2"}, {"serverUrl", " "}, {"friendlyName", "\n"}});
    request({{"type", "requestStartGitHubDeviceFlow"}, {"requestId", "r3"}, {"serverUrl", ""}, {"friendlyName", "Code"}});
    request({{"type", "requestOpenExternalUrl"}, {"requestId", "r4"}, {"url", "http://x.test"}});
    request({{"type", "requestRefreshTools"}, {"requestId", "r5"}, {"connectionId", "gone"}});
    EXPECT_EQ(eventSummary(), (std::vector<std::string>{
                                  "intentResult error Unknown Gmail connection mechanism.",
                                  "intentResult error A name is required.",
                                  "intentResult error A server URL is required.",
                                  "intentResult error Only https:// URLs can be opened.",
                                  "intentResult error That connection no longer exists.",
                              }));
    EXPECT_EQ(requestsTo("/settings/connections/gmail_transport").size(), before);
    EXPECT_TRUE(platform->workspace->openedURLs().empty());
}

TEST_F(ConnectionsPane, MalformedRequestsGetNoAnswer)
{
    const boost::json::object registration{{"friendlyName", "Files"}, {"command", "files"}, {"args", boost::json::array{}},
                                           {"env", boost::json::object{}}, {"secretEnv", boost::json::array{}}};
    const auto withRegistration = [&](std::string_view key, boost::json::value value) {
        auto changed = registration;
        changed[key] = std::move(value);
        return boost::json::object{{"type", "requestRegisterLocalServer"}, {"requestId", "r"}, {"registration", changed},
                                   {"secretValues", boost::json::object{}}};
    };
    const std::vector<boost::json::object> malformed = {
        {{"type", "requestCreateProviderProfile"}, {"requestId", "r"}, {"displayName", "Coder"},
         {"launchArgv", boost::json::array{"/bin/coder", 2}}, {"environmentAllowlist", boost::json::array{}},
         {"routingHints", boost::json::array{}}},
        {{"type", "requestOpenExternalUrl"}, {"requestId", "r"}},
        {{"type", "requestStartCompanion"}, {"requestId", 1}, {"connectionId", "c1"}},
        withRegistration("companion", "x"),
        withRegistration("env", boost::json::object{{"PORT", 8080}}),
        withRegistration("install", boost::json::array{}),
        {{"type", "requestNothingKnown"}, {"requestId", "r"}},
    };
    const auto before = backend->requests().size();
    for (const auto& body : malformed)
        request(body);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(backend->requests().size(), before);
}

TEST_F(ConnectionsPane, AnHttpsAddressOpensInAnyLetterCase)
{
    request({{"type", "requestOpenExternalUrl"}, {"requestId", "r1"}, {"url", "HTTPS://x.test/a"}});
    EXPECT_EQ(eventSummary(), std::vector<std::string>{"intentResult success"});
    EXPECT_EQ(platform->workspace->openedURLs(), std::vector<std::string>{"HTTPS://x.test/a"});
}

TEST_F(ConnectionsPane, CancellingAFlowThatIsNotRunningStillAnswersWithASnapshot)
{
    request({{"type", "requestCancelGitHubDeviceFlow"}, {"requestId", "r1"}});
    request({{"type", "requestCancelPendingOAuthFlow"}, {"requestId", "r2"}});
    EXPECT_EQ(eventSummary(), (std::vector<std::string>{"snapshot", "intentResult success", "snapshot", "intentResult success"}));
}

TEST_F(ConnectionsPane, AToolRefreshIsAnsweredWithItsStatusOrItsError)
{
    backend->script("GET", "/settings/connections/c1/tools", {jsonAnswer(connectionRow("c1", "Files", 3)), ScriptedAnswer::json(500, "{}")});
    request({{"type", "requestRefreshTools"}, {"requestId", "r1"}, {"connectionId", "c1"}});
    EXPECT_EQ(eventSummary(), (std::vector<std::string>{"snapshot", "intentResult success Refreshed tool catalog: 3 tools for Files."}));
    request({{"type", "requestRefreshTools"}, {"requestId", "r2"}, {"connectionId", "c1"}});
    const auto sent = events();
    ASSERT_EQ(sent.size(), 2u);
    const std::string error(sent[1].at("message").as_string());
    EXPECT_TRUE(error.starts_with("Could not refresh Files tools: ")) << error;
    EXPECT_EQ(sent[0].at("errorMessage"), boost::json::value(error));
}

TEST_F(ConnectionsPane, TheCallLogIsAnsweredSuccessEvenWhenItFails)
{
    backend->script("GET", "/settings/connections/call_log", {ScriptedAnswer::json(500, "{}")});
    request({{"type", "requestRefreshCallLog"}, {"requestId", "r1"}});
    EXPECT_EQ(eventSummary(), (std::vector<std::string>{"snapshot", "intentResult success"}));
}

TEST_F(ConnectionsPane, AnIconAddressIsCheckedThenSentAsEntered)
{
    backend->script("POST", "/settings/connections/c1/icon", {jsonAnswer(connectionRow("c1", "Files"))});
    request({{"type", "requestSetConnectionIcon"}, {"requestId", "r1"}, {"connectionId", "c1"}, {"source", " \n"}});
    request({{"type", "requestSetConnectionIcon"}, {"requestId", "r2"}, {"connectionId", "gone"}, {"source", "https://x.test/i.png"}});
    request({{"type", "requestSetConnectionIcon"}, {"requestId", "r3"}, {"connectionId", "c1"}, {"source", " https://x.test/i.png"}});
    EXPECT_EQ(eventSummary(), (std::vector<std::string>{"intentResult error Enter the address of an image.",
                                                        "intentResult error That connection no longer exists.", "snapshot",
                                                        "intentResult success Updated the icon for Files."}));
    const auto sent = requestsTo("/settings/connections/c1/icon");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::parse(sent[0].body), (boost::json::object{{"source", " https://x.test/i.png"}}));
}

TEST_F(ConnectionsPane, AChosenImageBecomesTheIconAndAnUnreadableOneReachesNoBackend)
{
    backend->script("POST", "/settings/connections/c1/icon", {jsonAnswer(connectionRow("c1", "Files"))});
    const auto notes = home.path() / "notes.png";
    std::ofstream(notes) << "not an image";
    const auto image = home.path() / "icon.png";
    std::ofstream(image, std::ios::binary) << pngFile(16);

    request({{"type", "requestChooseConnectionIconFile"}, {"requestId", "r1"}, {"connectionId", "c1"}});
    ASSERT_EQ(platform->filePanels->openPanels().size(), 1u);
    auto panel = platform->filePanels->openPanels().back();
    EXPECT_EQ(panel->title(), "Choose Icon for Files");
    EXPECT_EQ(panel->message(), "Nuvlo shrinks the image to icon size and keeps a copy on this Mac.");
    EXPECT_EQ(panel->allowedContentTypes().size(), 7u);
    EXPECT_FALSE(panel->allowsMultipleSelection());
    EXPECT_FALSE(panel->canChooseDirectories());
    EXPECT_FALSE(panel->sheetWindowNumber());
    EXPECT_EQ(panel->level(), 8);
    panel->cancel();
    drive();
    EXPECT_EQ(eventSummary(), std::vector<std::string>{"intentResult canceled"});

    request({{"type", "requestChooseConnectionIconFile"}, {"requestId", "r2"}, {"connectionId", "c1"}});
    platform->filePanels->openPanels().back()->choose({FileURL::fromPath(notes.string())});
    drive();
    EXPECT_EQ(eventSummary(), std::vector<std::string>{"intentResult error Nuvlo could not read that file as an image. Choose a "
                                                       "PNG, JPEG, GIF, TIFF, HEIC or WebP image."});
    EXPECT_TRUE(requestsTo("/settings/connections/c1/icon").empty());

    request({{"type", "requestChooseConnectionIconFile"}, {"requestId", "r3"}, {"connectionId", "c1"}});
    platform->filePanels->openPanels().back()->choose({FileURL::fromPath(image.string())});
    drive();
    EXPECT_EQ(eventSummary(), (std::vector<std::string>{"snapshot", "intentResult success Updated the icon for Files."}));
    const auto sent = requestsTo("/settings/connections/c1/icon");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::string(json::parse(sent[0].body).at("source").as_string()).starts_with("data:image/png;base64,"));
}

TEST_F(ConnectionsPane, AnIconRemovalIsAnsweredWithTheViewModelsText)
{
    backend->script("POST", "/settings/connections/c1/icon/clear", {ScriptedAnswer::json(500, "{}")});
    request({{"type", "requestClearConnectionIcon"}, {"requestId", "r1"}, {"connectionId", "c1"}});
    const auto sent = eventSummary();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[1].starts_with("intentResult error Could not remove the icon for Files: ")) << sent[1];
}

TEST_F(ConnectionsPane, ARegistrationIsCheckedInOrderBeforeAnythingIsSent)
{
    const auto registration = [](std::string name, std::string command, boost::json::object extra = {}) {
        boost::json::object body{{"friendlyName", name}, {"command", command}, {"args", boost::json::array{}},
                                 {"env", boost::json::object{}}, {"secretEnv", boost::json::array{"TOKEN"}}};
        for (auto& [key, value] : extra)
            body[key] = value;
        return body;
    };
    const boost::json::object companion{{"command", " "}, {"args", boost::json::array{}}, {"env", boost::json::object{}},
                                        {"secretEnv", boost::json::array{}}, {"startWithNuvlo", true}};
    const std::vector<boost::json::object> bodies = {
        registration(" ", ""),
        registration("Files", "\t"),
        registration("Files", "files", {{"companion", companion}}),
        registration("Files", "files"),
    };
    for (const auto& body : bodies)
        request({{"type", "requestRegisterLocalServer"}, {"requestId", "r"}, {"registration", body},
                 {"secretValues", {{"TOKEN", "  "}}}});
    EXPECT_EQ(eventSummary(), (std::vector<std::string>{"intentResult error A name is required.",
                                                        "intentResult error A command is required.",
                                                        "intentResult error The background program needs a command.",
                                                        "intentResult error A value for TOKEN is required."}));
    EXPECT_TRUE(requestsTo("/settings/connections/local_server").empty());
}

TEST_F(ConnectionsPane, AStatusRefreshReplacesTheRowAndRepeatsTheLastMessage)
{
    backend->script("GET", "/settings/connections/local_server/c1/status",
                    {jsonAnswer(connectionRow("c1", "Files renamed")), ScriptedAnswer::json(500, "{}")});
    request({{"type", "requestRefreshLocalServerStatus"}, {"requestId", "r1"}, {"connectionId", "gone"}});
    request({{"type", "requestRefreshLocalServerStatus"}, {"requestId", "r2"}, {"connectionId", "c1"}});
    request({{"type", "requestRefreshLocalServerStatus"}, {"requestId", "r3"}, {"connectionId", "c1"}});
    const auto sent = events();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].at("message"), "That connection no longer exists.");
    EXPECT_EQ(sent[1].at("connections").as_array()[0].at("friendlyName"), "Files renamed");
    EXPECT_EQ(sent[2].at("status"), "success");
    EXPECT_EQ(sent[4].at("status"), "success") << "a failed refresh is dropped";
    EXPECT_EQ(requestsTo("/settings/connections/local_server/gone/status").size(), 0u);
}

TEST_F(ConnectionsPane, ARemovalIsAskedFirstAndACancelSendsNothing)
{
    backend->script("DELETE", "/settings/connections/c1", {ScriptedAnswer::json(200, "{}")});
    request({{"type", "requestDeleteConnection"}, {"requestId", "r1"}, {"connectionId", "c1"}});
    auto sheet = platform->alerts->runningAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->messageText(), "Remove Files?");
    EXPECT_EQ(sheet->informativeText(), "Nuvlo will no longer be able to use this connection's tools. You can add it again later.");
    ASSERT_EQ(sheet->buttons().size(), 2u);
    EXPECT_EQ(sheet->buttons()[0].title, "Remove");
    EXPECT_EQ(sheet->buttons()[1].title, "Cancel");
    sheet->pressButton("Cancel");
    drive();
    EXPECT_EQ(eventSummary(), std::vector<std::string>{"intentResult canceled"});
    EXPECT_TRUE(requestsTo("/settings/connections/c1").empty());

    request({{"type", "requestDeleteConnection"}, {"requestId", "r2"}, {"connectionId", "c1"}});
    platform->alerts->runningAlert()->pressButton("Remove");
    drive();
    EXPECT_EQ(eventSummary(), (std::vector<std::string>{"snapshot", "intentResult success"}));
    ASSERT_EQ(requestsTo("/settings/connections/c1").size(), 1u);
    EXPECT_EQ(requestsTo("/settings/connections/c1")[0].method, "DELETE");
}

TEST_F(ConnectionsPane, RowRequestsAreCheckedBeforeTheLookup)
{
    request({{"type", "requestUpdateConnectionMetadata"}, {"requestId", "r1"}, {"connectionId", "gone"}, {"friendlyName", "  "}});
    request({{"type", "requestUpdateConnectionMetadata"}, {"requestId", "r2"}, {"connectionId", "gone"}, {"friendlyName", "New"}});
    request({{"type", "requestUpdatePolicy"}, {"requestId", "r3"}, {"connectionId", "gone"}, {"toolName", "t"}, {"policy", "allow"}});
    request({{"type", "requestCheckConnectionStatus"}, {"requestId", "r4"}, {"connectionId", "gone"}});
    request({{"type", "requestDeleteConnection"}, {"requestId", "r5"}, {"connectionId", "gone"}});
    request({{"type", "requestStartCompanion"}, {"requestId", "r6"}, {"connectionId", "gone"}});
    EXPECT_EQ(eventSummary(), (std::vector<std::string>{"intentResult error A name is required.",
                                                        "intentResult error That connection no longer exists.",
                                                        "intentResult error That connection no longer exists.",
                                                        "intentResult error That connection no longer exists.",
                                                        "intentResult error That connection no longer exists.",
                                                        "intentResult error That connection no longer exists."}));
    EXPECT_TRUE(requestsTo("/settings/connections/local_server/gone/companion/start").empty());
}

TEST_F(ConnectionsPane, APastedTokenIsCheckedAsTheViewModelCleansIt)
{
    for (const auto* token : {"  \n", "Bearer ", "tok\r\nX-Injected: yes"})
        request({{"type", "requestRegisterManualToken"}, {"requestId", "r"}, {"serverUrl", "https://x.test"}, {"friendlyName", "X"},
                 {"bearerToken", token}});
    EXPECT_EQ(eventSummary(), (std::vector<std::string>{"intentResult error A bearer token is required.",
                                                        "intentResult error A bearer token is required.",
                                                        "intentResult error A bearer token is required."}));
    EXPECT_TRUE(requestsTo("/settings/connections/manual_token").empty());
}

TEST_F(ConnectionsPane, APastedTokenConnectionWithoutDescriptionIsRegisteredWithoutOne)
{
    backend->script("POST", "/settings/connections/manual_token", {jsonAnswer(connectionRow("c2", "X"))});
    backend->script("GET", "/settings/connections/c2/tools", {jsonAnswer(connectionRow("c2", "X", 1))});
    request({{"type", "requestRegisterManualToken"}, {"requestId", "r1"}, {"serverUrl", "https://x.test"}, {"friendlyName", "X"},
             {"description", nullptr}, {"bearerToken", " secret-token "}});
    const auto sent = requestsTo("/settings/connections/manual_token");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::parse(sent[0].body), (boost::json::object{{"server_url", "https://x.test"}, {"friendly_name", "X"}}));
    const auto answers = eventSummary();
    ASSERT_FALSE(answers.empty());
    EXPECT_TRUE(answers.back().starts_with("intentResult success")) << answers.back();
    for (const auto& event : answers)
        EXPECT_EQ(event.find("secret-token"), std::string::npos);
}

TEST_F(ConnectionsPane, ALocalServerIsRegisteredWithItsValuesCheckedAndItsBlankDescriptionLeftOut)
{
    backend->script("POST", "/settings/connections/local_server", {jsonAnswer(connectionRow("c9", "Files", 2))});
    request({{"type", "requestRegisterLocalServer"}, {"requestId", "r1"},
             {"registration", {{"friendlyName", "Files"}, {"command", "files"}, {"args", boost::json::array{}},
                               {"env", boost::json::object{}}, {"secretEnv", boost::json::array{"TOKEN"}}, {"description", "  "}}},
             {"secretValues", {{"TOKEN", "value"}}}});
    const auto sent = requestsTo("/settings/connections/local_server");
    ASSERT_EQ(sent.size(), 1u);
    const auto body = json::parse(sent[0].body).as_object();
    EXPECT_FALSE(body.contains("description"));
    EXPECT_EQ(std::string(sent[0].body).find("value\""), std::string::npos) << "secret values never reach the backend";
    EXPECT_EQ(eventSummary().back(), "intentResult success Added Files with 2 tools.");
}

} // namespace
} // namespace nuvlo::testing
