// The profile pane: what a save sends of the page's fields, the confirmed deletion of all
// personalisation data, and a cancel that sends nothing.
#include "SettingsShellTest.h"
#include "Platform/JSON/JSONParser.h"
#include "Settings/Profile/ReactProfileFieldsPayload.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view savedProfile =
    R"({"id":"default","full_name":"Ada Lovelace","preferred_name":null,"email":"ada@example.com","default_tone":"warm"})";

class ProfilePane : public SettingsShellTest {
protected:
    ProfilePane() { shell().show(); }

    void requestClear()
    {
        post("nuvloProfileSettingsBridge", {{"type", "requestClearProfile"}, {"requestId", "c1"}});
        drive();
    }

    std::vector<RecordedRequest> deletes()
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : requestsTo("/user/profile"))
            if (request.method == "DELETE")
                found.push_back(request);
        return found;
    }
};

TEST_F(ProfilePane, ASaveSendsOnlyTheFieldsThatHoldAcceptedValues)
{
    backend->script("POST", "/user/profile", {ScriptedAnswer::json(200, std::string(savedProfile))});
    post("nuvloProfileSettingsBridge",
         {{"type", "saveProfile"},
          {"requestId", "s1"},
          {"profile", {{"fullName", " Ada Lovelace "}, {"preferredName", "  "}, {"formality", "Casual"}, {"tone", ""},
                       {"email", 7}, {"industry", "Mathematics"}}}});
    drive();

    const auto saves = requestsTo("/user/profile");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(json::parse(saves[0].body).as_object(),
              (boost::json::object{{"full_name", " Ada Lovelace "}, {"industry", "Mathematics"}}));
    const auto events = takeEvents("nuvloProfileSettings");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "intentResult"}, {"requestId", "s1"}, {"status", "success"}}));
    const auto& profile = events[1].at("profile").as_object();
    EXPECT_EQ(profile.size(), 9u);
    EXPECT_EQ(profile.at("fullName"), "Ada Lovelace");
    EXPECT_EQ(profile.at("tone"), "warm");
    EXPECT_TRUE(profile.at("companyName").is_null());
}

TEST_F(ProfilePane, AProfileThatIsNoObjectIsNotAnswered)
{
    post("nuvloProfileSettingsBridge", {{"type", "saveProfile"}, {"requestId", "s1"}, {"profile", boost::json::array{}}});
    post("nuvloProfileSettingsBridge", {{"type", "requestClearProfile"}});
    drive();
    EXPECT_TRUE(requestsTo("/user/profile").empty());
    EXPECT_TRUE(takeEvents("nuvloProfileSettings").empty());
    EXPECT_TRUE(platform->alerts->alerts().empty());
}

TEST_F(ProfilePane, AConfirmedDeletionSendsOneDeleteAndShowsAnEmptyProfile)
{
    backend->script("DELETE", "/user/profile", {ScriptedAnswer::json(200, "{}")});
    platform->alerts->answerNextWith("Delete Everything");
    requestClear();

    const auto& alert = *platform->alerts->alerts().at(0);
    EXPECT_EQ(alert.messageText(), "Delete All Personalization Data?");
    EXPECT_EQ(alert.buttons().size(), 2u);
    EXPECT_TRUE(alert.buttons().at(1).hasDestructiveAction);
    EXPECT_EQ(deletes().size(), 1u);
    const auto events = takeEvents("nuvloProfileSettings");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("status"), "success");
    const auto& profile = events[1].at("profile").as_object();
    EXPECT_EQ(profile.size(), 9u);
    for (const auto& [key, value] : profile)
        EXPECT_TRUE(value.is_null()) << key;
}

TEST_F(ProfilePane, CancellingTheDeletionSendsNothingAndSaysSo)
{
    platform->alerts->answerNextWith("Cancel");
    requestClear();
    EXPECT_TRUE(deletes().empty());
    const auto events = takeEvents("nuvloProfileSettings");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "intentResult"}, {"requestId", "c1"}, {"status", "canceled"}}));
}

TEST_F(ProfilePane, FailuresAreReportedWithThePanesTexts)
{
    backend->script("DELETE", "/user/profile", {ScriptedAnswer::json(500, "{}")});
    backend->script("GET", "/user/profile", {ScriptedAnswer::json(500, "{}")});
    platform->alerts->answerNextWith("Delete Everything");
    requestClear();
    ready("nuvloProfileSettingsBridge");
    drive();
    const auto events = takeEvents("nuvloProfileSettings");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("message"), "Failed to delete profile data.");
    EXPECT_EQ(events[1], (boost::json::object{{"type", "loadError"}, {"message", "Failed to load Profile settings."}}));
}

} // namespace
} // namespace nuvlo::testing
