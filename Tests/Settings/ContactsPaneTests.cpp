// The contacts pane: its load, the access asked before allowing, the switch off, and what it
// ignores.
#include "Platform/JSON/JSONParser.h"
#include "Services/Settings/SettingsCaches.h"
#include "SettingsShellTest.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view contactsBridge = "nuvloMacContactsSettingsBridge";
constexpr std::string_view contactsPage = "nuvloMacContactsSettings";
constexpr std::string_view contactsStatusPath = "/personalization/contacts/mac/status";
constexpr std::string_view contactsAccessPath = "/personalization/contacts/mac/request-access";

std::string contactsStatus(bool available, const std::string& authorization, bool enabled = false)
{
    return std::string(R"({"available": )") + (available ? "true" : "false") + R"(, "preference_enabled": )"
         + (enabled ? "true" : "false") + R"(, "authorization_status": ")" + authorization + R"(", "can_lookup": true})";
}

class ContactsPane : public SettingsShellTest {
protected:
    ContactsPane()
    {
        backend->seedSettings("/settings/behavior", R"({"allow_mac_contacts_for_generation": false})");
        backend->script("GET", std::string(contactsStatusPath), {ScriptedAnswer::json(200, contactsStatus(true, "authorized"))});
        shell().show();
    }

    std::vector<boost::json::object> send(boost::json::object body)
    {
        post(contactsBridge, std::move(body));
        drive();
        return takeEvents(contactsPage);
    }
    std::vector<std::string> behaviorWrites() const
    {
        std::vector<std::string> bodies;
        for (const auto& request : requestsTo("/settings/behavior"))
            if (request.method == "PUT")
                bodies.push_back(request.body);
        return bodies;
    }
};

TEST_F(ContactsPane, TheInitCarriesTheStatusWithAMissingDetailAsNull)
{
    ready(contactsBridge);
    drive();
    const auto events = takeEvents(contactsPage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], json::parse(R"({"type": "init", "protocolVersion": 1, "fields": {"available": true,
        "preferenceEnabled": false, "authorizationStatus": "authorized", "canLookup": true, "detail": null}})"));
}

TEST_F(ContactsPane, TheBackendDownGivesTheLoadError)
{
    // Down: no new connections and none kept from the shell's own loads.
    backend->stopListening();
    backend->dropConnections();
    ready(contactsBridge);
    drive();
    const auto events = takeEvents(contactsPage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "loadError"}, {"message", "Failed to load Contacts access."}}));
}

TEST_F(ContactsPane, EnablingWithLimitedAccessStoresTheChoiceAndAnswersAsSent)
{
    backend->script("POST", std::string(contactsAccessPath), {ScriptedAnswer::json(200, contactsStatus(true, "limited"))});
    backend->script("GET", std::string(contactsStatusPath), {ScriptedAnswer::json(200, contactsStatus(true, "limited", true))});
    const auto events = send({{"type", "updateEnabled"}, {"requestId", " r1 "}, {"enabled", true}});
    ASSERT_EQ(requestsTo(std::string(contactsAccessPath)).size(), 1u);
    EXPECT_EQ(requestsTo(std::string(contactsAccessPath))[0].body, "{}");
    EXPECT_EQ(behaviorWrites(), std::vector<std::string>{R"({"allow_mac_contacts_for_generation":true})"});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("type"), "snapshot");
    EXPECT_EQ(events[0].at("fields").at("preferenceEnabled"), true);
    EXPECT_EQ(events[1], (boost::json::object{{"type", "intentResult"}, {"requestId", " r1 "}, {"status", "success"}}));
    const auto cached = client().settingsCaches().cachedBehaviorSettings.get();
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->allowMacContactsForGeneration);
}

TEST_F(ContactsPane, AccessNotGrantedShowsTheAnswerAndWritesNothing)
{
    struct Case {
        bool available;
        const char* authorization;
    };
    for (const auto& [available, authorization] : {Case{true, "denied"}, Case{false, "authorized"}}) {
        backend->script("POST", std::string(contactsAccessPath),
                        {ScriptedAnswer::json(200, contactsStatus(available, authorization))});
        const auto events = send({{"type", "updateEnabled"}, {"requestId", "r"}, {"enabled", true}});
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].at("type"), "snapshot");
        EXPECT_EQ(events[0].at("fields").at("available"), available);
        EXPECT_EQ(events[0].at("fields").at("authorizationStatus"), authorization);
        EXPECT_EQ(events[1].at("message"), "Contacts access was not granted.");
    }
    EXPECT_TRUE(behaviorWrites().empty());
}

TEST_F(ContactsPane, DisablingAsksForNoAccess)
{
    const auto events = send({{"type", "updateEnabled"}, {"requestId", "off"}, {"enabled", false}});
    EXPECT_TRUE(requestsTo(std::string(contactsAccessPath)).empty());
    EXPECT_EQ(behaviorWrites(), std::vector<std::string>{R"({"allow_mac_contacts_for_generation":false})"});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].at("status"), "success");
}

TEST_F(ContactsPane, AFailedWriteAnswersWithoutASnapshot)
{
    backend->script("PUT", "/settings/behavior", {ScriptedAnswer::json(500, "{}")});
    const auto events = send({{"type", "updateEnabled"}, {"requestId", "off"}, {"enabled", false}});
    EXPECT_EQ(events, (std::vector<boost::json::object>{{{"type", "intentResult"}, {"requestId", "off"}, {"status", "error"},
                                                         {"message", "Failed to update Contacts access."}}}));
}

TEST_F(ContactsPane, BlankRequestIdsAndTextSwitchesAreIgnored)
{
    for (const auto* blank : {"  ", "\u00a0", "\u3000\u2028"})
        EXPECT_TRUE(send({{"type", "updateEnabled"}, {"requestId", blank}, {"enabled", true}}).empty()) << blank;
    EXPECT_TRUE(send({{"type", "updateEnabled"}, {"requestId", "r"}, {"enabled", "true"}}).empty());
    EXPECT_TRUE(send({{"type", "updateEnabled"}, {"requestId", "r"}, {"enabled", 1}}).empty());
    EXPECT_TRUE(send({{"type", "dance"}}).empty());
    EXPECT_TRUE(requestsTo(std::string(contactsAccessPath)).empty());
    EXPECT_TRUE(behaviorWrites().empty());
}

} // namespace
} // namespace nuvlo::testing
