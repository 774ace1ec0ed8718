// The appearance pane: what a draft must hold, preview, save (one at a time, in order, only what
// the draft changed), cancel and reset with their snapshots, and the colour panel.
#include <atomic>

#include "Platform/JSON/JSONWriter.h"
#include "SettingsShellTest.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/Appearance/AppearanceSettingsPane.h"
#include "Settings/Appearance/ReactAppearanceSettingsDraftPayload.h"
#include "Support/Appearance/AestheticSystem.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

boost::json::object pageDraft(const AppearanceSettings& settings = {})
{
    return ReactAppearanceSettingsDraftPayload::pageSettings(settings);
}

TEST(AppearanceDraft, ReadsTheDefaultsAndRefusesWhatTheRecordWouldForgive)
{
    auto minimal = pageDraft();
    for (const auto* optional : {"surfaceFinish", "blueprintReveal", "agentTaskChainExpansion", "textScale"})
        minimal.erase(optional);
    minimal["processingColorRed"] = 0;
    minimal["processingColorGreen"] = 1;
    const auto read = ReactAppearanceSettingsDraftPayload::fromRaw(minimal);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->values.surfaceFinish, "metal_backdrop");
    EXPECT_TRUE(read->values.blueprintReveal);
    EXPECT_EQ(read->values.agentTaskChainExpansion, "single");
    EXPECT_EQ(read->values.textScale, 1.0);

    struct Case {
        const char* key;
        boost::json::value value;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"backgroundColorRed", 1.01, false},
        {"preferredFont", "", false},
        {"preferredFont", "  ", true},
        {"surfaceFinish", 3, true},
        {"surfaceFinish", "Metal", false},
        {"agentTaskChainExpansion", "everything", false},
        {"blueprintReveal", "yes", false},
        {"textScale", nullptr, false},
        {"textScale", "1.1", false},
    };
    for (const auto& [key, value, accepted] : cases) {
        auto draft = pageDraft();
        draft[key] = value;
        EXPECT_EQ(ReactAppearanceSettingsDraftPayload::fromRaw(draft).has_value(), accepted)
            << key << " " << json::write(value);
    }
    auto missing = pageDraft();
    missing.erase("processingAccentColorBlue");
    EXPECT_FALSE(ReactAppearanceSettingsDraftPayload::fromRaw(missing));
    auto snapped = pageDraft();
    snapped["textScale"] = 1.2;
    EXPECT_EQ(ReactAppearanceSettingsDraftPayload::fromRaw(snapped)->values.textScale, 1.25);
    snapped["surfaceFinish"] = 3;
    EXPECT_EQ(ReactAppearanceSettingsDraftPayload::fromRaw(snapped)->values.surfaceFinish, "metal_backdrop");
}

class AppearancePane : public SettingsShellTest {
protected:
    AppearancePane()
    {
        shell().show();
        ready("nuvloAppearanceSettingsBridge");
        takeEvents("nuvloAppearanceSettings");
    }

    AppearanceSettingsPane& appearance() { return shell().pane<AppearanceSettingsPane>(); }

    std::vector<RecordedRequest> puts() const
    {
        auto requests = requestsTo("/settings/appearance");
        std::erase_if(requests, [](const RecordedRequest& request) { return request.method != "PUT"; });
        return requests;
    }

    void send(std::string type, boost::json::object body = {})
    {
        body["type"] = std::move(type);
        post("nuvloAppearanceSettingsBridge", std::move(body));
    }

    static boost::json::object withFont(const std::string& font)
    {
        AppearanceSettings settings;
        settings.preferredFont = font;
        return pageDraft(settings);
    }
};

TEST_F(AppearancePane, ASaveWithoutAPreviewIsFollowedByTheCachesSnapshotAndItsOwn)
{
    const auto n = appearance().revision();
    send("saveDraft", {{"requestId", "s1"}, {"draft", withFont("Menlo")}});
    drive();

    const auto saved = puts();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(json::parse(saved[0].body).at("preferred_font"), "Menlo");
    const auto events = takeEvents("nuvloAppearanceSettings");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].at("type"), "snapshot");
    EXPECT_EQ(events[0].at("revision"), n + 1);
    EXPECT_EQ(events[1], (boost::json::object{{"type", "intentResult"}, {"requestId", "s1"}, {"status", "success"}}));
    EXPECT_EQ(events[2].at("revision"), n + 2);
    EXPECT_EQ(events[2].at("settings").at("preferredFont"), "Menlo");
    EXPECT_EQ(client().settingsCaches().cachedAppearanceSettings.get()->preferredFont, "Menlo");
    EXPECT_EQ(AestheticSystem::user().preferredFont, "Menlo");
}

TEST_F(AppearancePane, ASaveAfterAPreviewSendsOneSnapshot)
{
    const auto n = appearance().revision();
    send("previewDraft", {{"draft", withFont("Arial")}});
    EXPECT_TRUE(appearance().hasUnsavedAppearanceDraft());
    EXPECT_EQ(AestheticSystem::user().preferredFont, "Arial");
    EXPECT_TRUE(takeEvents("nuvloAppearanceSettings").empty()) << "a preview is not answered";

    send("saveDraft", {{"requestId", "s1"}, {"draft", withFont("Arial")}});
    drive();
    const auto events = takeEvents("nuvloAppearanceSettings");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("status"), "success");
    EXPECT_EQ(events[1].at("revision"), n + 1);
    EXPECT_FALSE(appearance().hasUnsavedAppearanceDraft());
}

TEST_F(AppearancePane, AFontOutsideTheListIsRefused)
{
    send("previewDraft", {{"draft", withFont("Comic Sans")}});
    EXPECT_FALSE(appearance().hasUnsavedAppearanceDraft());
    send("saveDraft", {{"requestId", "s1"}, {"draft", withFont("Comic Sans")}});
    drive();
    EXPECT_TRUE(requestsTo("/settings/appearance").empty());
    const auto events = takeEvents("nuvloAppearanceSettings");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "intentResult"}, {"requestId", "s1"}, {"status", "error"},
                                              {"message", "Unrecognized font."}}));
}

TEST_F(AppearancePane, AFailedSaveKeepsThePreview)
{
    backend->script("PUT", "/settings/appearance", {ScriptedAnswer::json(500, "{}")});
    send("previewDraft", {{"draft", withFont("Arial")}});
    send("saveDraft", {{"requestId", "s1"}, {"draft", withFont("Arial")}});
    drive();
    const auto events = takeEvents("nuvloAppearanceSettings");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("message"), "Failed to save appearance settings.");
    EXPECT_TRUE(appearance().hasUnsavedAppearanceDraft());
    EXPECT_EQ(AestheticSystem::user().preferredFont, "Arial");
}

TEST_F(AppearancePane, SavesReachTheBackendOneAtATimeInTheOrderAsked)
{
    auto calls = std::make_shared<std::atomic<int>>(0);
    backend->handle("PUT", "/settings/appearance", [calls](const RecordedRequest&) {
        auto answer = ScriptedAnswer::json(200, R"({"status":"success"})");
        if (++*calls == 1)
            answer.delay = 5s;
        return answer;
    });
    send("saveDraft", {{"requestId", "older"}, {"draft", withFont("Arial")}});
    send("saveDraft", {{"requestId", "newer"}, {"draft", withFont("Menlo")}});
    drive();
    EXPECT_EQ(calls->load(), 1) << "the newer save waits for the older one";

    env.fastForwardBy(6s);
    drive();
    const auto saved = puts();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(json::parse(saved[1].body).at("preferred_font"), "Menlo");
    EXPECT_EQ(client().settingsCaches().cachedAppearanceSettings.get()->preferredFont, "Menlo");
    std::vector<std::string> answered;
    for (const auto& event : takeEvents("nuvloAppearanceSettings"))
        if (event.at("type") == "intentResult")
            answered.emplace_back(event.at("requestId").as_string());
    EXPECT_EQ(answered, (std::vector<std::string>{"older", "newer"}));
}

// Another window or client changed the record while the draft was open: the save sends what the
// person changed over what the backend holds now, and the page shows the result.
TEST_F(AppearancePane, ASaveKeepsWhatAnotherWriterChangedWhileTheDraftWasOpen)
{
    auto drafted = cachedAppearance;
    drafted.preferredFont = "Arial";
    send("previewDraft", {{"draft", pageDraft(drafted)}});
    auto elsewhere = cachedAppearance;
    elsewhere.agentTaskChainExpansion = "multiple";
    elsewhere.blueprintReveal = false;
    backend->seedSettings("/settings/appearance", json::encodeJSON(elsewhere));

    send("saveDraft", {{"requestId", "s1"}, {"draft", pageDraft(drafted)}});
    drive();
    auto expected = elsewhere;
    expected.preferredFont = "Arial";
    EXPECT_TRUE(json::decode<AppearanceSettings>(json::parse(*backend->settings("/settings/appearance"))) == expected);
    EXPECT_TRUE(client().settingsCaches().cachedAppearanceSettings.get() == expected);
    const auto events = takeEvents("nuvloAppearanceSettings");
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(events.back().at("type"), "snapshot");
    EXPECT_EQ(events.back().at("settings"), pageDraft(expected)) << "the page shows what the backend holds";
}

TEST_F(AppearancePane, ResetThenCancelRestoresTheSavedAppearanceWithOneSnapshot)
{
    cachedAppearance = client().settingsCaches().cachedAppearanceSettings.get().value();
    send("previewDraft", {{"draft", withFont("Avenir-Light")}});
    send("resetDraft", {{"requestId", "r1"}});
    EXPECT_EQ(appearance().draftSettings, AppearanceSettingsPane::defaultAppearance());
    send("cancelDraft", {{"requestId", "c1"}});
    const auto events = takeEvents("nuvloAppearanceSettings");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].at("requestId"), "r1");
    EXPECT_EQ(events[1].at("requestId"), "c1");
    EXPECT_EQ(events[2].at("type"), "snapshot");
    EXPECT_FALSE(appearance().hasUnsavedAppearanceDraft());
    EXPECT_EQ(AestheticSystem::user().preferredFont, cachedAppearance.preferredFont);
}

TEST_F(AppearancePane, ACacheUpdateDuringAPreviewIsIgnored)
{
    send("previewDraft", {{"draft", withFont("Arial")}});
    AppearanceSettings pushed;
    pushed.preferredFont = "Menlo";
    client().settingsCaches().cachedAppearanceSettings.replace(pushed);
    platform->notifications->post("appearanceSettingsCacheUpdated");
    EXPECT_TRUE(takeEvents("nuvloAppearanceSettings").empty());
    EXPECT_EQ(appearance().draftSettings.preferredFont, "Arial");

    send("cancelDraft", {{"requestId", "c1"}});
    platform->notifications->post("appearanceSettingsCacheUpdated");
    const auto events = takeEvents("nuvloAppearanceSettings");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[1].at("settings").at("preferredFont"), "Menlo") << "cancel goes back to what was saved";
    EXPECT_EQ(events[2].at("settings").at("preferredFont"), "Menlo") << "a clean pane follows the cache";
}

TEST_F(AppearancePane, TheColourPanelOpensOnScreenAndReportsPickedColours)
{
    platform->windows->setMouseLocation({1919, 1});
    send("openColorPicker", {{"fieldId", "primary"}, {"red", 0.1}, {"green", 0.2}, {"blue", 0.3}});
    const auto& panel = *platform->colorPanel;
    ASSERT_TRUE(panel.isVisible());
    const auto frame = panel.frame();
    const platform::Rect visible{{0, 0}, {1920, 1055}};
    EXPECT_GE(frame.minX(), visible.minX());
    EXPECT_LE(frame.maxX(), visible.maxX());
    EXPECT_GE(frame.minY(), visible.minY());
    EXPECT_LE(frame.maxY(), visible.maxY());
    const auto firstWell = panel.activeWells().at(0);
    EXPECT_EQ(firstWell->alphaValue(), 0);
    EXPECT_EQ(firstWell->frame().size, (platform::Size{1, 1}));

    platform->colorPanel->pickColor(platform::Color::sRGB(0.5, 0.25, 1));
    auto events = takeEvents("nuvloAppearanceSettings");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "colorPicked"}, {"fieldId", "primary"}, {"red", 0.5},
                                              {"green", 0.25}, {"blue", 1.0}}));

    send("openColorPicker", {{"fieldId", "text"}, {"red", 0}, {"green", 0}, {"blue", 0}});
    EXPECT_FALSE(firstWell->isActive());
    firstWell->takeColor(platform::Color::sRGB(1, 1, 1));
    EXPECT_TRUE(takeEvents("nuvloAppearanceSettings").empty()) << "the replaced well is ignored";

    for (const auto& bad : {boost::json::object{{"fieldId", "processing"}, {"red", 0}, {"green", 0}, {"blue", 0}},
                            boost::json::object{{"fieldId", "text"}, {"red", 1.5}, {"green", 0}, {"blue", 0}}}) {
        send("openColorPicker", bad);
        EXPECT_EQ(panel.activeWells().size(), 1u);
    }

    shell().window()->close();
    platform->colorPanel->pickColor(platform::Color::sRGB(0, 1, 0));
    EXPECT_TRUE(panel.activeWells().empty());
    EXPECT_TRUE(takeEvents("nuvloAppearanceSettings").empty());
}

} // namespace
} // namespace nuvlo::testing
