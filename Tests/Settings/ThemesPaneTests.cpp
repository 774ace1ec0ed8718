// The themes section: its save and delete checks, the backend's refusals worded for the user,
// and a delete of a theme already gone counted as done.
#include <algorithm>

#include "SettingsShellTest.h"
#include "Models/CustomAppearanceThemesResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/DecodingError.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/JSON/KeyConversion.h"
#include "Settings/RacedPaneRoutes.h"
#include "Settings/Themes/ReactAppearanceThemeSavePayload.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view themesPath = "/settings/appearance/themes";
const std::string themeId = "custom-0123456789abcdef0123456789abcdef";

std::string themeList(const std::string& name)
{
    auto theme = pageTheme(name);
    theme.erase("name");
    boost::json::object wire{{"id", themeId}, {"name", name}, {"surface_finish", "metal"}};
    for (const auto& [key, value] : theme)
        if (key != "surfaceFinish")
            wire[json::convertToSnakeCase(key)] = value;
    return json::write(boost::json::object{{"themes", boost::json::array{wire}}});
}

class ThemesPane : public SettingsShellTest {
protected:
    ThemesPane() { shell().show(); }

    std::vector<boost::json::object> save(boost::json::object theme)
    {
        post("nuvloAppearanceThemesBridge", {{"type", "saveTheme"}, {"requestId", "s1"}, {"theme", std::move(theme)}});
        drive();
        return takeEvents("nuvloAppearanceThemes");
    }

    std::vector<boost::json::object> deleteTheme(boost::json::object body)
    {
        body["type"] = "deleteTheme";
        post("nuvloAppearanceThemesBridge", std::move(body));
        drive();
        return takeEvents("nuvloAppearanceThemes");
    }
};

TEST_F(ThemesPane, ASavedThemeSendsTheFourteenKeysAndShowsTheNewList)
{
    backend->script("POST", std::string(themesPath), {ScriptedAnswer::json(200, themeList("Dusk"))});
    const auto events = save(pageTheme("  Dusk "));

    const auto posts = requestsTo(std::string(themesPath));
    ASSERT_EQ(posts.size(), 1u);
    const auto body = json::parse(posts[0].body).as_object();
    EXPECT_EQ(body.size(), 14u);
    EXPECT_EQ(body.at("name"), "Dusk");
    EXPECT_FALSE(body.contains("id"));
    EXPECT_EQ(body.at("surface_finish"), "metal");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("type"), "snapshot");
    EXPECT_EQ(events[0].at("themes").as_array().at(0).as_object().at("backgroundColorRed"), 0.5);
    EXPECT_EQ(events[0].at("themes").as_array().at(0).as_object().size(), 15u);
    EXPECT_EQ(events[1], (boost::json::object{{"type", "intentResult"}, {"requestId", "s1"}, {"status", "success"}}));
}

TEST_F(ThemesPane, TheBackendsRefusalsGetTheirOwnWordsAndNoSnapshot)
{
    backend->script("POST", std::string(themesPath),
                    {ScriptedAnswer::json(400, "{}"), ScriptedAnswer::json(409, "{}"), ScriptedAnswer::json(500, "{}")});
    for (const auto* message :
         {"You can save up to 24 custom themes.", "A theme with that name already exists.", "Failed to save the theme."}) {
        const auto events = save(pageTheme("Dusk"));
        ASSERT_EQ(events.size(), 1u) << message;
        EXPECT_EQ(events[0], (boost::json::object{{"type", "intentResult"}, {"requestId", "s1"}, {"status", "error"}, {"message", message}}));
    }
}

TEST_F(ThemesPane, RejectedIntentsAreAnsweredWithoutReachingTheBackend)
{
    const std::vector<boost::json::object> bodies = {
        {{"requestId", "d1"}, {"themeId", "custom-0123456789ABCDEF0123456789ABCDEF"}},
        {{"requestId", "d1"}, {"themeId", "custom-0123456789abcdef0123456789abcde"}},
        {{"requestId", "d1"}, {"themeId", "../custom-0123456789abcdef0123456789abcdef"}},
    };
    for (const auto& body : bodies) {
        const auto events = deleteTheme(body);
        ASSERT_EQ(events.size(), 1u) << body.at("themeId");
        EXPECT_EQ(events[0].at("message"), "The theme request could not be completed.");
    }
    EXPECT_TRUE(deleteTheme({{"themeId", themeId}}).empty()) << "without a request id nothing is answered";
    const auto blank = save(pageTheme("   "));
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].at("message"), "The theme request could not be completed.");
    const auto requests = backend->requests();
    EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const RecordedRequest& request) {
        return request.method == "DELETE" || request.method == "POST";
    }));
}

TEST_F(ThemesPane, DeletingAThemeAlreadyGoneRefreshesTheListAndSucceeds)
{
    backend->script("DELETE", std::string(themesPath) + "/" + themeId, {ScriptedAnswer::json(404, "{}")});
    backend->script("GET", std::string(themesPath), {ScriptedAnswer::json(200, R"({"themes":[]})")});
    const auto events = deleteTheme({{"requestId", "d1"}, {"themeId", themeId}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "snapshot"}, {"themes", boost::json::array{}}}));
    EXPECT_EQ(events[1].at("status"), "success");
}

TEST_F(ThemesPane, ADeleteWhoseListCannotBeReadSaysSo)
{
    backend->script("DELETE", std::string(themesPath) + "/" + themeId, {ScriptedAnswer::json(200, "{}"), ScriptedAnswer::json(500, "{}")});
    backend->script("GET", std::string(themesPath), {ScriptedAnswer::json(200, R"({"themes":[{"id":"x"}]})")});
    auto events = deleteTheme({{"requestId", "d1"}, {"themeId", themeId}});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("message"), "The theme was deleted, but the theme list could not be refreshed.");
    events = deleteTheme({{"requestId", "d2"}, {"themeId", themeId}});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("message"), "Failed to delete the theme.");
}

TEST_F(ThemesPane, OnlyTheNewestLoadSendsItsList)
{
    backend->script("GET", std::string(themesPath),
                    {ScriptedAnswer::json(200, R"({"themes":[{"id":"x"}]})"), ScriptedAnswer::json(200, themeList("Dawn"))});
    ready("nuvloAppearanceThemesBridge");
    drive();
    auto events = takeEvents("nuvloAppearanceThemes");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "loadError"}, {"message", "Failed to load saved themes."}}));
    ready("nuvloAppearanceThemesBridge");
    drive();
    events = takeEvents("nuvloAppearanceThemes");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "init");
    EXPECT_EQ(events[0].at("protocolVersion"), 1);
}

TEST(ThemeSavePayload, NamesCountUnicodeScalarsAfterTrimming)
{
    const std::string combiningE = "e\xCC\x81";  // e and a combining acute accent: two scalars
    const std::vector<std::pair<std::string, bool>> names = {
        {std::string(40, 'a'), true},
        {std::string(41, 'a'), false},
        {"  " + std::string(40, 'a') + "\n", true},
        {std::string(38, 'a') + combiningE, true},
        {std::string(39, 'a') + combiningE, false},
        {"\t \n", false},
    };
    for (const auto& [name, accepted] : names)
        EXPECT_EQ(ReactAppearanceThemeSavePayload::fromRaw(pageTheme(name)).has_value(), accepted) << name;
}

TEST(ThemeSavePayload, ColoursMustBeNumbersInRangeAndTheFinishSupported)
{
    const std::vector<std::pair<boost::json::value, bool>> reds = {
        {1, true}, {0, true}, {1.0001, false}, {-0.1, false}, {"0.5", false}, {nullptr, false},
    };
    for (const auto& [red, accepted] : reds) {
        auto theme = pageTheme("Dusk");
        theme["backgroundColorRed"] = red;
        EXPECT_EQ(ReactAppearanceThemeSavePayload::fromRaw(theme).has_value(), accepted) << json::write(red);
    }
    auto noFinish = pageTheme("Dusk");
    noFinish.erase("surfaceFinish");
    EXPECT_FALSE(ReactAppearanceThemeSavePayload::fromRaw(noFinish));
    auto capitalFinish = pageTheme("Dusk");
    capitalFinish["surfaceFinish"] = "Metal";
    EXPECT_FALSE(ReactAppearanceThemeSavePayload::fromRaw(capitalFinish));
}

TEST(CustomThemeRecords, AnEntryMissingAKeyFailsTheWholeList)
{
    const auto good = themeList("Dusk");
    EXPECT_EQ(json::decodeJSON<CustomAppearanceThemesResponse>(good).themes.at(0).name, "Dusk");
    auto broken = json::parse(good);
    broken.at("themes").as_array().at(0).as_object().erase("surface_finish");
    EXPECT_THROW(json::decode<CustomAppearanceThemesResponse>(broken), json::DecodingError);
}

} // namespace
} // namespace nuvlo::testing
