// The settings panes' pages: each pane's own vocabulary with the payloads its bridge reads, the
// shortcut recorder, the colour picker, and the appearance record written from several places at
// once (the appearance page's draft, the reasoning defaults' turn expansion, the text-size keys).
#include <algorithm>
#include <array>
#include <atomic>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <fmt/format.h>

#include "Platform/Headless/HeadlessColorPanel.h"
#include "Platform/Headless/HeadlessKeyEvents.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/KeyConversion.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/Appearance/AppearanceSettingsPane.h"
#include "Settings/Appearance/TextSizeShortcut.h"
#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"
#include "Support/Appearance/AestheticSystem.h"

namespace nuvlo::simulation {

namespace panes {
namespace {

using namespace std::chrono_literals;
using platform::headless::HeadlessWebView;
using testing::ScriptedAnswer;

constexpr const char* appearancePath = "/settings/appearance";
constexpr const char* appearanceBridge = "nuvloAppearanceSettingsBridge";
constexpr const char* appearanceObject = "nuvloAppearanceSettings";
constexpr const char* reasoningBridge = "nuvloReasoningDefaultsSettingsBridge";
constexpr const char* reasoningObject = "nuvloReasoningDefaultsSettings";

void post(HeadlessWebView& page, const char* bridge, boost::json::object body)
{
    page.postScriptMessage(bridge, std::move(body), *page.url(), true);
}

void ready(HeadlessWebView& page, const char* bridge)
{
    post(page, bridge, {{"type", "reactReady"}, {"protocolVersion", 1}});
}

// The events sent to the page object `object` after the evaluation numbered `seen`, which moves on.
std::vector<boost::json::object> eventsSince(const HeadlessWebView& page, std::string_view object, std::uint64_t& seen)
{
    const auto script = fmt::format("window.{0} && window.{0}.onEvent(event)", object);
    std::vector<boost::json::object> events;
    auto last = seen;
    for (const auto& evaluation : page.pendingEvaluations()) {
        if (evaluation.identifier <= seen || evaluation.script != script)
            continue;
        last = std::max(last, evaluation.identifier);
        if (const auto* event = evaluation.arguments.if_contains("event"); event && event->is_object())
            events.push_back(event->as_object());
    }
    seen = last;
    return events;
}

// The settings the page object's last init or snapshot showed, or nothing while none came.
std::optional<boost::json::object> lastShown(const HeadlessWebView& page, std::string_view object)
{
    std::uint64_t from = 0;
    std::optional<boost::json::object> shown;
    for (const auto& event : eventsSince(page, object, from)) {
        const auto* type = event.if_contains("type");
        const auto* settings = event.if_contains("settings");
        if (type && (*type == "init" || *type == "snapshot") && settings && settings->is_object())
            shown = settings->as_object();
    }
    return shown;
}

std::optional<boost::json::object> objectIn(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    boost::system::error_code error;
    auto parsed = boost::json::parse(*text, error);
    if (error || !parsed.is_object())
        return std::nullopt;
    return std::move(parsed.as_object());
}

bool sameValue(const boost::json::value& held, const boost::json::value& wished)
{
    if (held.is_number() && wished.is_number())
        return std::abs(held.to_number<double>() - wished.to_number<double>()) < 1e-9;
    return held == wished;
}

std::string shownText(const boost::json::value* value)
{
    return value ? boost::json::serialize(*value) : std::string("nothing");
}

// The appearance record's writes, taken when each arrives and answered `late`, the count of
// those taken and answered kept; its reads answered at once with what it holds.
struct AppearanceAnswers {
    std::shared_ptr<std::atomic<int>> taken = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> answered = std::make_shared<std::atomic<int>>(0);
};

AppearanceAnswers answerAppearance(SimulatedClient& client, runtime::Duration late)
{
    AppearanceAnswers counts;
    auto* backend = client.backend.get();
    backend->handle("GET", appearancePath, [backend](const testing::RecordedRequest&) {
        return ScriptedAnswer::json(200, R"({"status":"success","settings":)" + backend->settings(appearancePath).value_or("{}") + "}");
    });
    backend->handle("PUT", appearancePath, [backend, late, counts](const testing::RecordedRequest& request) {
        backend->seedSettings(appearancePath, request.body);
        ++*counts.taken;
        auto answer = ScriptedAnswer::json(200, R"({"status":"success","updated_settings":)" + request.body + "}");
        answer.delay = late;
        answer.then = [answered = counts.answered] { ++*answered; };
        return answer;
    });
    return counts;
}

// What the person does beside the appearance page's draft.
enum class AppearanceStep { save, saveAgain, expansion, key };

// The orders of the steps, the first save before the second.
std::vector<std::vector<AppearanceStep>> appearanceOrders(bool twice)
{
    std::vector<AppearanceStep> steps{AppearanceStep::save, AppearanceStep::expansion, AppearanceStep::key};
    if (twice)
        steps.push_back(AppearanceStep::saveAgain);
    std::sort(steps.begin(), steps.end());
    std::vector<std::vector<AppearanceStep>> orders;
    do {
        if (std::ranges::find(steps, AppearanceStep::save) < std::ranges::find(steps, AppearanceStep::saveAgain))
            orders.push_back(steps);
    } while (std::next_permutation(steps.begin(), steps.end()));
    return orders;
}

// The person at the appearance page: each draft is what the page was last shown with the
// person's edits over it (a text-size key the page was told of is one of them).
struct AppearancePerson {
    std::shared_ptr<HeadlessWebView> page;
    boost::json::object shown;
    std::optional<std::string> font;
    std::optional<bool> reveal;
    std::optional<double> scale;
    std::uint64_t seen = 0;
    std::map<std::string, std::string> answers;

    void absorb()
    {
        for (auto& event : eventsSince(*page, appearanceObject, seen)) {
            const auto type = event.at("type");
            if ((type == "snapshot" || type == "init") && event.contains("settings"))
                shown = event.at("settings").as_object();
            else if (type == "draftTextScale")
                scale = event.at("textScale").to_number<double>();
            else if (type == "intentResult")
                answers[std::string(event.at("requestId").as_string())] = std::string(event.at("status").as_string());
        }
    }

    boost::json::object draft() const
    {
        auto drafted = shown;
        if (font)
            drafted["preferredFont"] = *font;
        if (reveal)
            drafted["blueprintReveal"] = *reveal;
        if (scale)
            drafted["textScale"] = *scale;
        return drafted;
    }
};

// The reasoning defaults page's answer to `requestId`, or empty while none came.
std::string reasoningAnswer(const HeadlessWebView& page, const std::string& requestId)
{
    std::uint64_t from = 0;
    for (const auto& event : eventsSince(page, reasoningObject, from))
        if (event.contains("requestId") && event.at("requestId") == requestId.c_str() && event.contains("status"))
            return std::string(event.at("status").as_string());
    return {};
}

// The appearance page saves a draft (once, or twice with a preview between), the reasoning
// defaults page switches the turn expansion and the person presses the text-size key, in an
// order the step's number chooses, each write of the record answered late; the person's last
// choice of each field is then judged.
std::string appearanceWritersAtOnce(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = pageOf(client, "SettingsWebAssets", "Settings");
    if (!page)
        return "no settings window opens";
    const bool quiet = client.backend->pendingDelays() == 0;
    const auto late = std::chrono::milliseconds(200 + argument % 1'800);
    const auto counts = answerAppearance(client, late);
    AppearancePerson person;
    person.page = page;
    ready(*page, appearanceBridge);
    ready(*page, reasoningBridge);
    client.advance(200ms);
    // The person starts from the record: whatever an earlier step left in the draft goes.
    post(*page, appearanceBridge, {{"type", "cancelDraft"}, {"requestId", "sim-appearance-cancel"}});
    client.advance(100ms);
    person.absorb();
    const bool loaded = client.delegate->api().settingsCaches().cachedAppearanceSettings.get().has_value();

    const bool preview = (argument >> 11) % 2;
    const bool twice = (argument >> 12) % 2;
    const auto orders = appearanceOrders(twice);
    const auto& order = pickOf(orders, argument >> 13);
    const auto& fonts = AppearanceSettingsPane::availableFonts();
    person.font = pickOf(fonts, argument >> 18);
    const std::string expansion = (argument >> 21) % 2 ? "multiple" : "single";
    const auto gap = std::chrono::milliseconds((argument >> 22) % 900);
    const auto save = [&](const char* requestId) {
        post(*page, appearanceBridge, {{"type", "saveDraft"}, {"requestId", requestId}, {"draft", person.draft()}});
    };
    const auto previewDraft = [&] { post(*page, appearanceBridge, {{"type", "previewDraft"}, {"draft", person.draft()}}); };
    if (preview)
        previewDraft();
    std::optional<double> keyScale;
    std::string did;
    for (const auto step : order) {
        switch (step) {
        case AppearanceStep::save:
            save("sim-appearance-save-1");
            if (preview && twice) {
                person.reveal = false;
                previewDraft();
            }
            did += ", saves";
            break;
        case AppearanceStep::saveAgain:
            person.reveal = false;
            save("sim-appearance-save-2");
            did += ", saves again";
            break;
        case AppearanceStep::expansion:
            post(*page, reasoningBridge,
                 {{"type", "requestUpdateAgentTaskChainExpansion"}, {"requestId", "sim-expansion"}, {"value", expansion}});
            did += ", turn expansion " + expansion;
            break;
        case AppearanceStep::key: {
            client.advance(1ms);
            platform::KeyEvent event;
            event.characters = event.charactersIgnoringModifiers = "=";
            event.modifiers = platform::KeyModifiers::command;
            client.platform->keyEvents->deliverKeyEvent(event);
            // What the person sees the key do: the scale in force at once, the draft's or the settings'.
            keyScale = AestheticSystem::user().textScale;
            did += ", text-size key";
            break;
        }
        }
        client.advance(1ms);
        person.absorb();
        client.advance(gap);
        person.absorb();
    }
    for (int wait = 0; wait < 30 && (*counts.answered < *counts.taken || client.backend->pendingDelays() > 0); ++wait)
        client.advance(1s);
    client.advance(1s);
    person.absorb();
    // Back to answers at once for the steps that follow.
    answerAppearance(client, {});

    std::vector<std::string> refused;
    for (const auto* requestId : {"sim-appearance-save-1", "sim-appearance-save-2"})
        if (const auto found = person.answers.find(requestId); found != person.answers.end() && found->second != "success")
            refused.push_back(requestId);
    const auto expansionAnswer = reasoningAnswer(*page, "sim-expansion");
    std::string verdict;
    if (!quiet || !loaded || !refused.empty() || expansionAnswer != "success" || *counts.answered < *counts.taken
        || !keyScale)
        verdict = fmt::format(" (not judged: {})", !quiet         ? "an earlier answer was out"
                                                    : !loaded      ? "no appearance loaded"
                                                    : !keyScale    ? "no key"
                                                    : refused.empty() && expansionAnswer == "success" ? "a write still out"
                                                                                                      : "a write refused");
    else {
        PersonsChanges::RecordWish wish{appearancePath, {}, client.changes.step};
        wish.fields["preferred_font"] = *person.font;
        wish.fields["agent_task_chain_expansion"] = expansion;
        wish.fields["text_scale"] = *keyScale;
        if (twice)
            wish.fields["blueprint_reveal"] = false;
        client.changes.recordWish = std::move(wish);
    }
    return fmt::format("the appearance record is written at once{}{}, each write answered after {} ms, {} ms apart{}",
                       preview ? " from a previewed draft" : "", did, late.count(), gap.count(), verdict);
}

// The appearance the person last chose in that step is what the backend holds, what the cache
// holds, what the appearance page and the reasoning defaults page show and what is in force.
std::optional<std::string> appearanceHeldEverywhere(SimulatedClient& client)
{
    const auto& wish = client.changes.recordWish;
    if (!wish || wish->step != client.changes.step || wish->resource != appearancePath)
        return std::nullopt;
    const auto held = objectIn(client.backend->settings(appearancePath));
    if (!held)
        return "the backend holds no appearance record";
    for (const auto& [field, value] : wish->fields) {
        const auto* stored = held->if_contains(field);
        if (!stored || !sameValue(*stored, value))
            return fmt::format("the person last chose {} = {}, but the backend holds {}", field, boost::json::serialize(value),
                               shownText(stored));
    }
    const auto cached = client.delegate->api().settingsCaches().cachedAppearanceSettings.get();
    const auto cache = cached ? json::encode(*cached).as_object() : boost::json::object();
    for (const auto& [field, value] : *held)
        if (const auto* kept = cache.if_contains(field); !kept || !sameValue(*kept, value))
            return fmt::format("the backend holds {} = {}, but the cache {}", field, boost::json::serialize(value), shownText(kept));
    const auto& inForce = AestheticSystem::user();
    if (inForce.preferredFont != held->at("preferred_font").as_string() || !sameValue(boost::json::value(inForce.textScale), held->at("text_scale")))
        return fmt::format("the backend holds font {} at scale {}, but {} at {} is in force", shownText(held->if_contains("preferred_font")),
                           shownText(held->if_contains("text_scale")), inForce.preferredFont, inForce.textScale);
    for (const auto& page : reachablePages(client)) {
        if (!SimulatedClient::pageName(*page).starts_with("SettingsWebAssets"))
            continue;
        if (const auto shown = lastShown(*page, appearanceObject))
            for (const auto* field : {"preferredFont", "textScale", "agentTaskChainExpansion", "blueprintReveal"}) {
                const auto* onPage = shown->if_contains(field);
                const auto* stored = held->if_contains(json::convertToSnakeCase(field));
                if (onPage && stored && !sameValue(*onPage, *stored))
                    return fmt::format("the appearance page shows {} = {}, but the backend holds {}", field,
                                       boost::json::serialize(*onPage), boost::json::serialize(*stored));
            }
        if (const auto shown = lastShown(*page, reasoningObject))
            if (const auto* onPage = shown->if_contains("agentTaskChainExpansion"); onPage && *onPage != held->at("agent_task_chain_expansion"))
                return fmt::format("the reasoning defaults page shows the turn expansion {}, but the backend holds {}",
                                   boost::json::serialize(*onPage), shownText(held->if_contains("agent_task_chain_expansion")));
    }
    return std::nullopt;
}

void seedPanes(SimulatedClient& client)
{
    client.backend->seedSettings(appearancePath, json::encodeJSON(AppearanceSettings{}));
}

} // namespace
} // namespace panes

Area settingsPanesArea()
{
    using namespace panes;
    return {"settings panes",
            seedPanes,
            {
                {"the appearance record is written from several places at once", 3, appearanceWritersAtOnce},
            },
            {
                {"the person's last change of each appearance field is held everywhere", false, std::chrono::seconds(0),
                 appearanceHeldEverywhere},
            }};
}

} // namespace nuvlo::simulation
