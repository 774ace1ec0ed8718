// The appearance pane: what a draft must hold, preview, save (one at a time, in order, only what
// the draft changed), cancel and reset with their snapshots, and the colour panel.
#include <algorithm>
#include <atomic>

#include "Platform/JSON/JSONWriter.h"
#include "SettingsShellTest.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/Appearance/AppearanceSettingsPane.h"
#include "Settings/Appearance/ReactAppearanceSettingsDraftPayload.h"
#include "Settings/Appearance/TextSizeShortcutMonitor.h"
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

// What the person does beside the appearance page's draft: saves it (once or twice), turns the
// reasoning-defaults page's turn expansion to "multiple", presses the text-size key.
enum class DraftStep { save1, save2, expansion, key };

struct DraftSaveRow {
    bool preview = false;
    std::vector<DraftStep> steps;
};

std::vector<DraftSaveRow> draftSaveRows()
{
    std::vector<DraftSaveRow> rows;
    for (const bool preview : {false, true})
        for (const bool twice : {false, true}) {
            std::vector<DraftStep> steps{DraftStep::save1, DraftStep::expansion, DraftStep::key};
            if (twice)
                steps.push_back(DraftStep::save2);
            std::sort(steps.begin(), steps.end());
            do {
                if (std::find(steps.begin(), steps.end(), DraftStep::save1) < std::find(steps.begin(), steps.end(), DraftStep::save2))
                    rows.push_back({preview, steps});
            } while (std::next_permutation(steps.begin(), steps.end()));
        }
    return rows;
}

std::string nameOf(const DraftSaveRow& row)
{
    std::string name = row.preview ? "previewed" : "unpreviewed";
    for (const auto step : row.steps)
        name += step == DraftStep::save1       ? "_save"
                : step == DraftStep::save2     ? "_saveAgain"
                : step == DraftStep::expansion ? "_expansion"
                                               : "_key";
    return name;
}

void PrintTo(const DraftSaveRow& row, std::ostream* out) { *out << nameOf(row); }

std::string draftSaveRowName(const ::testing::TestParamInfo<DraftSaveRow>& info) { return nameOf(info.param); }

// The page plays the person: each draft is what the page was last shown with the person's edits
// over it (a previewed draft takes the text-size key as an edit). Every write of the record is
// taken when it arrives and answered a second late.
class AppearanceDraftBesideOtherWriters : public AppearancePane, public ::testing::WithParamInterface<DraftSaveRow> {
protected:
    AppearanceDraftBesideOtherWriters()
    {
        monitor = TextSizeShortcutMonitor::make(
            TextSizeShortcutMonitor::Functions::over(client(), [this]() -> SettingsShellWindowController& { return shell(); }));
        monitor->start();
        ready("nuvloReasoningDefaultsSettingsBridge");
        drive();
        takeEvents("nuvloReasoningDefaultsSettings");
        shown = cachedAppearance;
        backend->handle("PUT", "/settings/appearance", [this](const RecordedRequest& request) {
            backend->seedSettings("/settings/appearance", request.body);
            return ScriptedAnswer::json(200, R"({"status":"success"})").after(1s);
        });
    }

    ~AppearanceDraftBesideOtherWriters() override { monitor->stop(); }

    AppearanceSettings draft() const
    {
        auto drafted = shown;
        if (font)
            drafted.preferredFont = *font;
        if (reveal)
            drafted.blueprintReveal = *reveal;
        if (scale)
            drafted.textScale = *scale;
        return drafted;
    }

    void absorbEvents()
    {
        for (const auto& event : takeEvents("nuvloAppearanceSettings")) {
            const auto type = event.at("type").as_string();
            if (type == "snapshot")
                shown = ReactAppearanceSettingsDraftPayload::fromRaw(event.at("settings").as_object())->toAppearanceSettings();
            else if (type == "draftTextScale")
                scale = event.at("textScale").to_number<double>();
            else if (type == "intentResult")
                results.push_back(std::string(event.at("status").as_string()));
        }
        for (const auto& event : takeEvents("nuvloReasoningDefaultsSettings"))
            if (event.contains("status"))
                results.push_back(std::string(event.at("status").as_string()));
    }

    void preview() { send("previewDraft", {{"draft", pageDraft(draft())}}); }

    void take(DraftStep step)
    {
        switch (step) {
        case DraftStep::save1:
            send("saveDraft", {{"requestId", "s1"}, {"draft", pageDraft(draft())}});
            if (GetParam().preview && std::count(GetParam().steps.begin(), GetParam().steps.end(), DraftStep::save2)) {
                reveal = false;
                preview();
            }
            break;
        case DraftStep::save2:
            reveal = false;
            send("saveDraft", {{"requestId", "s2"}, {"draft", pageDraft(draft())}});
            break;
        case DraftStep::expansion:
            post("nuvloReasoningDefaultsSettingsBridge",
                 {{"type", "requestUpdateAgentTaskChainExpansion"}, {"requestId", "r1"}, {"value", "multiple"}});
            break;
        case DraftStep::key: {
            platform::KeyEvent event;
            event.characters = event.charactersIgnoringModifiers = "=";
            event.modifiers = platform::KeyModifiers::command;
            platform->keyEvents->deliverKeyEvent(event);
            break;
        }
        }
        env.settle();
        absorbEvents();
    }

    std::shared_ptr<TextSizeShortcutMonitor> monitor;
    AppearanceSettings shown;
    std::optional<std::string> font;
    std::optional<bool> reveal;
    std::optional<double> scale;
    std::vector<std::string> results;
};

// The person's own changes all land, whatever the order and however late each write answers: a
// draft's save writes only what the draft changed from the record it began from, never an older
// turn expansion or text size it was built over; every page ends showing what the backend holds.
TEST_P(AppearanceDraftBesideOtherWriters, EveryChangeThePersonMadeLandsAndEveryPageShowsIt)
{
    font = "Arial";
    if (GetParam().preview)
        preview();
    for (const auto step : GetParam().steps) {
        take(step);
        env.fastForwardBy(400ms);
        absorbEvents();
    }
    env.fastForwardBy(10s);
    drive();
    absorbEvents();

    auto expected = cachedAppearance;
    expected.preferredFont = "Arial";
    expected.blueprintReveal = !reveal.has_value();
    expected.agentTaskChainExpansion = "multiple";
    expected.textScale = 1.1;
    const auto held = json::decode<AppearanceSettings>(json::parse(*backend->settings("/settings/appearance")));
    EXPECT_EQ(json::write(json::encode(held)), json::write(json::encode(expected))) << "the backend";
    EXPECT_TRUE(client().settingsCaches().cachedAppearanceSettings.get() == held) << "the cache";
    EXPECT_EQ(json::write(pageDraft(shown)), json::write(pageDraft(held))) << "the appearance page";
    EXPECT_TRUE(appearance().draftSettings == held);
    EXPECT_FALSE(appearance().hasUnsavedAppearanceDraft());
    EXPECT_EQ(AestheticSystem::user().preferredFont, held.preferredFont);
    EXPECT_EQ(AestheticSystem::user().textScale, held.textScale);
    EXPECT_EQ(results, std::vector<std::string>(results.size(), "success")) << "every page reported success";
    EXPECT_EQ(results.size(), GetParam().steps.size() - 1) << "each save and the switch answered";
}

INSTANTIATE_TEST_SUITE_P(AppearancePane, AppearanceDraftBesideOtherWriters, ::testing::ValuesIn(draftSaveRows()),
                         draftSaveRowName);

} // namespace
} // namespace nuvlo::testing
