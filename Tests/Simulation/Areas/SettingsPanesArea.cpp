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

// The ids a step's requests carry, so that no answer to an earlier step's is taken for its own.
std::string expansionRequest(std::size_t step) { return fmt::format("sim-expansion-{}", step); }
std::string saveRequest(std::size_t step, int save) { return fmt::format("sim-appearance-save-{}-{}", step, save); }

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
    // What the page was told before this step is not the person's doing now.
    person.absorb();
    person = AppearancePerson{page, {}, {}, {}, {}, person.seen, {}};
    const auto step = client.changes.step;
    ready(*page, appearanceBridge);
    ready(*page, reasoningBridge);
    client.advance(200ms);
    // The person starts from the record: whatever an earlier step left in the draft goes.
    post(*page, appearanceBridge, {{"type", "cancelDraft"}, {"requestId", "sim-appearance-cancel"}});
    client.advance(100ms);
    person.absorb();
    // A socket's appearance update the backend never made (the simulator's frames) leaves the cache
    // apart from the record: the person then starts from what the backend does not hold.
    const auto cachedAtStart = client.delegate->api().settingsCaches().cachedAppearanceSettings.get();
    const auto heldAtStart = objectIn(client.backend->settings(appearancePath));
    bool loaded = cachedAtStart && heldAtStart;
    const auto encoded = cachedAtStart ? json::encode(*cachedAtStart) : boost::json::value();
    if (loaded)
        for (const auto& [field, value] : encoded.as_object())
            if (const auto* stored = heldAtStart->if_contains(field); !stored || !sameValue(*stored, value))
                loaded = false;

    const bool preview = (argument >> 11) % 2;
    const bool twice = (argument >> 12) % 2;
    const auto orders = appearanceOrders(twice);
    const auto& order = pickOf(orders, argument >> 13);
    const auto& fonts = AppearanceSettingsPane::availableFonts();
    person.font = pickOf(fonts, argument >> 18);
    const std::string expansion = (argument >> 21) % 2 ? "multiple" : "single";
    const auto gap = std::chrono::milliseconds((argument >> 22) % 900);
    const auto save = [&](int which) {
        post(*page, appearanceBridge, {{"type", "saveDraft"}, {"requestId", saveRequest(step, which)}, {"draft", person.draft()}});
    };
    const auto previewDraft = [&] { post(*page, appearanceBridge, {{"type", "previewDraft"}, {"draft", person.draft()}}); };
    if (preview)
        previewDraft();
    std::optional<double> keyScale;
    std::string did;
    for (const auto action : order) {
        switch (action) {
        case AppearanceStep::save:
            save(1);
            if (preview && twice) {
                person.reveal = false;
                previewDraft();
            }
            did += ", saves";
            break;
        case AppearanceStep::saveAgain:
            person.reveal = false;
            save(2);
            did += ", saves again";
            break;
        case AppearanceStep::expansion:
            post(*page, reasoningBridge,
                 {{"type", "requestUpdateAgentTaskChainExpansion"}, {"requestId", expansionRequest(step)}, {"value", expansion}});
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
    for (const auto& requestId : {saveRequest(step, 1), saveRequest(step, 2)})
        if (const auto found = person.answers.find(requestId); found != person.answers.end() && found->second != "success")
            refused.push_back(requestId);
    const auto expansionAnswer = reasoningAnswer(*page, expansionRequest(step));
    std::string verdict;
    if (!quiet || !loaded || !refused.empty() || expansionAnswer != "success" || *counts.answered < *counts.taken
        || !keyScale)
        verdict = fmt::format(" (not judged: {})", !quiet         ? "an earlier answer was out"
                                                    : !loaded      ? "the cache is not the record"
                                                    : !keyScale    ? "no key"
                                                    : refused.empty() && expansionAnswer == "success" ? "a write still out"
                                                                                                      : "a write refused");
    else {
        PersonsChanges::RecordWish wish{appearancePath, {}, step};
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
        // A change the page was told had landed shows as the page asked for it, until a later init or snapshot.
        std::optional<boost::json::value> expansionShown;
        std::uint64_t from = 0;
        for (const auto& event : eventsSince(*page, reasoningObject, from)) {
            const auto* settings = event.if_contains("settings");
            if (settings && settings->is_object() && settings->as_object().contains("agentTaskChainExpansion"))
                expansionShown = settings->as_object().at("agentTaskChainExpansion");
            else if (event.contains("requestId") && event.at("requestId") == expansionRequest(wish->step).c_str()
                     && event.contains("status") && event.at("status") == "success")
                expansionShown = wish->fields.at("agent_task_chain_expansion");
        }
        if (expansionShown && *expansionShown != held->at("agent_task_chain_expansion"))
            return fmt::format("the reasoning defaults page shows the turn expansion {}, but the backend holds {}",
                               boost::json::serialize(*expansionShown), shownText(held->if_contains("agent_task_chain_expansion")));
    }
    return std::nullopt;
}

// One message a pane's page sends in its own words: the bridge, the type and the fields its
// handler reads (a request id is added to each). The changes the core's pane table makes and
// keeps (the dictation pane's paste and threshold) are left to it.
struct PaneMessage {
    const char* bridge;
    const char* type;
    const char* fields;
};

const std::vector<PaneMessage>& paneMessages()
{
    static const std::vector<PaneMessage> messages{
        {"nuvloMemoriesSettingsBridge", "requestUpdateSettings",
         R"({"settings":{"enabledSources":["mail"],"historyDays":14,"cardingEnabled":true,"cardingIntervalMinutes":60,)"
         R"("limitPerSourcePerPass":50,"narrativeEnabled":true,"narrativeModel":"model-1","narrativeMode":"batch",)"
         R"("narrativeScheduledTime":"02:00","narrativeIntervalMinutes":120,"narrativeBatchSize":10,"narrativeMaxAttempts":3,)"
         R"("narrativeMaxRecords":500}})"},
        {"nuvloMemoriesSettingsBridge", "requestCollectNow", "{}"},
        {"nuvloMemoriesSettingsBridge", "requestSummarizeNow", "{}"},
        {"nuvloMemoriesSettingsBridge", "requestRetryFailedSummaries", "{}"},
        {"nuvloMemoriesSettingsBridge", "requestCancelSummarize", "{}"},
        {"nuvloMemoriesSettingsBridge", "requestRefreshStats", "{}"},
        {"nuvloMemoriesSettingsBridge", "requestNarrativeProgress", "{}"},
        {"nuvloMemoryIntelligenceSettingsBridge", "updateSetting", R"({"field":"memoryAfterTaskEnabled","value":true})"},
        {"nuvloMemoryIntelligenceSettingsBridge", "updateSetting", R"({"field":"memoryDailyTimeLocal","value":"09:30"})"},
        {"nuvloMemoryIntelligenceSettingsBridge", "updateSetting", R"({"field":"memoryProcessingModel","value":"model-1"})"},
        {"nuvloMemoryIntelligenceSettingsBridge", "runIntelligenceNow", "{}"},
        {"nuvloMemoryIntelligenceSettingsBridge", "declineProposal", R"({"id":"proposal-1"})"},
        {"nuvloMemoryIntelligenceSettingsBridge", "openMemoryFile", R"({"fileName":"profile.md"})"},
        {"nuvloMemoryIntelligenceSettingsBridge", "openMemoryProposal", R"({"id":"proposal-1"})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateSelectedModel", R"({"modelId":"model-1"})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateCloseAssistantSessionOnInsert", R"({"enabled":true})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateAssistantOutputPasteMode", R"({"mode":"insert"})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateUseRegionSelection", R"({"enabled":false})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateModelUnloadDelay", R"({"seconds":120})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateKeepModelLoadedWhileWindowOpen", R"({"enabled":true})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateAgentTaskDefaultModality", R"({"modality":"voice"})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateAgentTaskAutoReopenOnCompletion", R"({"enabled":true})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateAgentTaskChainExpansion", R"({"value":"multiple"})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateAgentTaskPushToTalk", R"({"enabled":true})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateAgentTaskPushToTalkThreshold", R"({"thresholdMs":600})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateAssistantSessionDefaultModality", R"({"modality":"text"})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateAssistantSessionPushToTalk", R"({"enabled":false})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateAssistantSessionPushToTalkThreshold", R"({"thresholdMs":900})"},
        {"nuvloReasoningDefaultsSettingsBridge", "requestUpdateConversationDefaultConversationOnly", R"({"enabled":true})"},
        {"nuvloSkillsSettingsBridge", "requestUpdateSkillAfterTaskEnabled", R"({"enabled":true})"},
        {"nuvloSkillsSettingsBridge", "requestUpdateSkillDailyEnabled", R"({"enabled":false})"},
        {"nuvloSkillsSettingsBridge", "requestUpdateSkillDailyTimeLocal", R"({"time":"07:45"})"},
        {"nuvloSkillsSettingsBridge", "requestUpdateSkillProcessingModel", R"({"modelId":"model-1"})"},
        {"nuvloSkillsSettingsBridge", "requestUpdateSkillReconciliationMinInstances", R"({"minInstances":3})"},
        {"nuvloSkillsSettingsBridge", "requestDeclineCandidate", R"({"id":"candidate-1"})"},
        {"nuvloSkillsSettingsBridge", "requestDeleteSkill", R"({"slug":"weekly-report"})"},
        {"nuvloSkillsSettingsBridge", "requestRunIntelligenceNow", "{}"},
        {"nuvloSkillsSettingsBridge", "openSkillCandidate", R"({"id":"candidate-1"})"},
        {"nuvloSkillsSettingsBridge", "openSkill", R"({"slug":"weekly-report"})"},
        {"nuvloSkillsSettingsBridge", "openReconciliationWorkspace", "{}"},
        {"nuvloSkillsSettingsBridge", "focusReconciliationWorkspace", "{}"},
        {"nuvloWritingExamplesSettingsBridge", "setContextFilter", R"({"filter":"email"})"},
        {"nuvloWritingExamplesSettingsBridge", "requestAddSample",
         R"({"content":"Dear Ana, thanks for the notes.","contextType":"email","recipient":"Ana"})"},
        {"nuvloWritingExamplesSettingsBridge", "requestUpdateSample",
         R"({"id":"sample-1","content":"Hi Bo","contextType":"chat","recipient":"Bo"})"},
        {"nuvloWritingExamplesSettingsBridge", "requestDeleteSample", R"({"id":"sample-1"})"},
        {"nuvloWritingExamplesSettingsBridge", "requestDeleteAllSamples", "{}"},
        {"nuvloWritingExamplesSettingsBridge", "analyzeStyle", "{}"},
        {"nuvloWritingExamplesSettingsBridge", "copySampleToClipboard", R"({"content":"Dear Ana"})"},
        {"nuvloActivityCaptureSettingsBridge", "requestAvailableApps", "{}"},
        {"nuvloActivityCaptureSettingsBridge", "requestStatus", "{}"},
        {"nuvloActivityCaptureSettingsBridge", "requestProcessingProgress", "{}"},
        {"nuvloActivityCaptureSettingsBridge", "requestUpdateEnabled", R"({"enabled":true})"},
        {"nuvloActivityCaptureSettingsBridge", "requestUpdateAutoCleanupEnabled", R"({"autoCleanupEnabled":false})"},
        {"nuvloActivityCaptureSettingsBridge", "requestUpdateFrequencySeconds", R"({"frequencySeconds":30})"},
        {"nuvloActivityCaptureSettingsBridge", "requestUpdateProcessingMaxRecords", R"({"processingMaxRecords":200})"},
        {"nuvloActivityCaptureSettingsBridge", "requestUpdateRetentionDays", R"({"retentionDays":14})"},
        {"nuvloActivityCaptureSettingsBridge", "requestUpdateMaxStorageMb", R"({"maxStorageMb":1024})"},
        {"nuvloActivityCaptureSettingsBridge", "requestUpdateIdleThresholdSeconds", R"({"idleThresholdSeconds":120})"},
        {"nuvloActivityCaptureSettingsBridge", "requestUpdatePostWakeGraceSeconds", R"({"postWakeGraceSeconds":20})"},
        {"nuvloActivityCaptureSettingsBridge", "requestUpdateCleanupTime", R"({"cleanupHour":3,"cleanupMinute":15})"},
        {"nuvloActivityCaptureSettingsBridge", "requestAddExcludedBundleId", R"({"bundleId":"com.example.chat"})"},
        {"nuvloActivityCaptureSettingsBridge", "requestRemoveExcludedBundleId", R"({"bundleId":"com.example.chat"})"},
        {"nuvloActivityCaptureSettingsBridge", "requestSearchApps", R"({"query":"Not"})"},
        {"nuvloActivityCaptureSettingsBridge", "requestUpdateProcessingModel", R"({"processingModel":"model-1"})"},
        {"nuvloActivityCaptureSettingsBridge", "requestUpdateProcessingMode", R"({"processingMode":"scheduled"})"},
        {"nuvloActivityCaptureSettingsBridge", "requestUpdateScheduledProcessingTime", R"({"scheduledProcessingTime":"02:30"})"},
        {"nuvloActivityCaptureSettingsBridge", "requestTestCapture", "{}"},
        {"nuvloActivityCaptureSettingsBridge", "requestProcessBacklog", "{}"},
        {"nuvloActivityCaptureSettingsBridge", "requestCancelProcessing", "{}"},
        {"nuvloActivityCaptureSettingsBridge", "requestClearBacklog", "{}"},
        {"nuvloActivityCaptureSettingsBridge", "requestClearAllCaptures", "{}"},
        {"nuvloBrowserAutomationSettingsBridge", "requestUpdateSensitiveFillPolicy", R"({"policy":"ask"})"},
        {"nuvloBrowserAutomationSettingsBridge", "requestUpdateForegroundControlPolicy", R"({"policy":"ask"})"},
        {"nuvloBrowserAutomationSettingsBridge", "requestUpdateDefaultSessionMode", R"({"sessionMode":"isolated"})"},
        {"nuvloBrowserAutomationSettingsBridge", "requestUpdatePreferredUserBrowser", R"({"browser":"chrome"})"},
        {"nuvloBrowserAutomationSettingsBridge", "requestUpdateShowActionHighlights", R"({"enabled":true})"},
        {"nuvloBrowserAutomationSettingsBridge", "requestUpdateRecordBrowserActionTrace", R"({"enabled":false})"},
        {"nuvloBrowserAutomationSettingsBridge", "requestUpdateAllowVisualFallback", R"({"enabled":true})"},
        {"nuvloBrowserAutomationSettingsBridge", "requestRemoveRememberedDomain", R"({"domain":"example.com"})"},
        {"nuvloBrowserAutomationSettingsBridge", "requestClearAutomationBrowserProfile", "{}"},
        {"nuvloHomeSettingsBridge", "updateToggle", R"({"field":"activityCapture","value":true})"},
        {"nuvloHomeSettingsBridge", "updateSelectedModel", R"({"modelId":"model-1"})"},
        {"nuvloHomeSettingsBridge", "updateSelectedTranscriptionModel", R"({"modelId":"whisper-small"})"},
        {"nuvloHomeSettingsBridge", "openSetupAssistant", "{}"},
        {"nuvloHomeSettingsBridge", "openPowerUserGuide", "{}"},
        {"nuvloHomeSettingsBridge", "reportProblem", "{}"},
        {"nuvloMacContactsSettingsBridge", "updateEnabled", R"({"enabled":true})"},
        {"nuvloCloudTranscriptionBridge", "requestUpdateSettings",
         R"({"patch":{"enabled":true,"provider":"deepgram","connection":"own_key","acknowledge_disclosure":true}})"},
        {"nuvloCloudTranscriptionBridge", "requestSaveKey", R"({"provider":"deepgram","key":"dg-key-1234567890"})"},
        {"nuvloCloudTranscriptionBridge", "requestRemoveKey", R"({"provider":"assemblyai"})"},
        {"nuvloCloudTranscriptionBridge", "requestCheck", R"({"provider":"deepgram"})"},
        {"nuvloTranscriptionApiModelsBridge", "requestToggleMaster", R"({"enabled":true})"},
        {"nuvloTranscriptionApiModelsBridge", "requestToggleProvider", R"({"enabled":true})"},
        {"nuvloTranscriptionApiModelsBridge", "requestToggleModel", R"({"modelId":"gpt-4o-transcribe","enabled":true})"},
        {"nuvloTranscriptionApiModelsBridge", "requestSaveApiKey", R"({"key":"sk-transcribe-1234567890"})"},
        {"nuvloTranscriptionHistoryBridge", "requestSetTimeFrame", R"({"timeFrameId":"week"})"},
        {"nuvloTranscriptionHistoryBridge", "requestSetSearchText", R"({"text":"notes"})"},
        {"nuvloTranscriptionHistoryBridge", "requestPlayAudio", R"({"transcriptionId":"history-1"})"},
        {"nuvloTranscriptionHistoryBridge", "requestSeekAudio", R"({"transcriptionId":"history-1","seconds":0.5})"},
        {"nuvloTranscriptionHistoryBridge", "requestStopAudio", "{}"},
        {"nuvloTranscriptionHistoryBridge", "requestRetranscribe", R"({"transcriptionId":"history-2","modelId":"whisper-small"})"},
        {"nuvloTranscriptionHistoryBridge", "requestDeleteTranscription", R"({"transcriptionId":"history-2"})"},
        {"nuvloTranscriptionSettingsBridge", "requestUpdateSelectedModel", R"({"modelId":"whisper-small"})"},
        {"nuvloTranscriptionSettingsBridge", "requestUpdateUnloadDelay", R"({"seconds":300})"},
        {"nuvloTranscriptionSettingsBridge", "requestUpdateMeetingDetectionStartup", R"({"enabled":false})"},
        {"nuvloTranscriptionSettingsBridge", "requestUpdatePushToTalk", R"({"enabled":true})"},
        {"nuvloTranscriptionSettingsBridge", "requestUpdateTextReplacements",
         R"({"rules":[{"source":"nuvlo","replacement":"Nuvlo"},{"source":"teh","replacement":"the"}]})"},
        {"nuvloHotkeySettingsBridge", "toggleEnableMonitoring", R"({"enabled":true})"},
        {"nuvloHotkeySettingsBridge", "saveBinding",
         R"({"id":"home_board_toggle","binding":{"key":"J","enabled":true,"modifiers":["control","option"],"isDoublePress":false}})"},
        {"nuvloHotkeySettingsBridge", "toggleEnableMonitoring", R"({"enabled":0})"},
        {"nuvloHotkeySettingsBridge", "saveBinding",
         R"({"id":"transcribe_audio","binding":{"key":"","enabled":true,"modifiers":[],"isDoublePress":true,"doublePressKey":"option"}})"},
        {"nuvloHotkeySettingsBridge", "saveBinding",
         R"({"id":"agent_task","binding":{"key":"Space","enabled":true,"modifiers":["command"],"isDoublePress":false}})"},
        {"nuvloHotkeySettingsBridge", "saveBinding",
         R"({"id":"conversation_toggle","binding":{"key":"J","enabled":true,"modifiers":["control","option"],"isDoublePress":false}})"},
        {"nuvloHotkeySettingsBridge", "saveBinding", R"({"id":"assistant_session","binding":{"key":"F5","enabled":false,"modifiers":[]}})"},
        {"nuvloPermissionsApplicationBridge", "requestPermissionStatus", "{}"},
        {"nuvloPermissionsApplicationBridge", "requestPermission", R"({"kind":"inputMonitoring"})"},
        {"nuvloPermissionsApplicationBridge", "requestPermission", R"({"kind":"appleEvents"})"},
        {"nuvloPermissionsApplicationBridge", "openSystemSettings", R"({"kind":"microphone"})"},
        {"nuvloPermissionsApplicationBridge", "openSystemSettings", R"({"kind":"screenRecording"})"},
        {"nuvloPermissionsCommandSecurityBridge", "requestUpdateApprovalSetting",
         R"({"patch":{"autoApproveReadOnly":true,"modelJudgesCommandSafety":false,"blockDangerousPatterns":true,)"
         R"("approvalPresentation":"inline"}})"},
        {"nuvloAppearanceThemesBridge", "saveTheme", R"({"theme":{"name":"","surfaceFinish":"matte"}})"},
        {"nuvloPermissionsApplicationBridge", "requestPermission", R"({"kind":"microphone"})"},
        {"nuvloPermissionsApplicationBridge", "requestPermission", R"({"kind":"accessibility"})"},
        {"nuvloPermissionsApplicationBridge", "requestPermission", R"({"kind":"screenRecording"})"},
        {"nuvloPermissionsApplicationBridge", "openSystemSettings", R"({"kind":"inputMonitoring"})"},
        {"nuvloPermissionsApplicationBridge", "openSystemSettings", R"({"kind":"appleEvents"})"},
        {"nuvloPermissionsCommandSecurityBridge", "requestUpdateApprovalSetting",
         R"({"patch":{"approvalMode":"ask","safeExecutionMode":true,"approvalTimeoutSeconds":60,"timeoutBehavior":"deny"}})"},
        {"nuvloPermissionsCommandSecurityBridge", "requestAddWhitelistPattern",
         R"({"pattern":"git status","patternType":"exact","description":"status"})"},
        {"nuvloPermissionsCommandSecurityBridge", "requestUpdateWhitelistPattern",
         R"({"id":"pattern-1","pattern":"git log","patternType":"prefix","description":"log"})"},
        {"nuvloPermissionsCommandSecurityBridge", "requestDeleteWhitelistPattern", R"({"id":"pattern-1"})"},
        {"nuvloProactiveSuggestionsSettingsBridge", "requestUpdateEnabled", R"({"enabled":true})"},
        {"nuvloProactiveSuggestionsSettingsBridge", "requestUpdateMode", R"({"mode":"suggest"})"},
        {"nuvloProactiveSuggestionsSettingsBridge", "requestUpdateFrequencySeconds", R"({"frequencySeconds":90})"},
        {"nuvloProactiveSuggestionsSettingsBridge", "requestUpdateEvaluationModel", R"({"evaluationModel":"model-1"})"},
        {"nuvloProactiveSuggestionsSettingsBridge", "requestUpdateMinimumConfidence", R"({"minimumConfidence":0.7})"},
        {"nuvloProactiveSuggestionsSettingsBridge", "requestUpdateCooldownMinutes", R"({"cooldownMinutes":20})"},
        {"nuvloProactiveSuggestionsSettingsBridge", "requestUpdateEnabledCapability", R"({"capability":"agent_task","enabled":true})"},
        {"nuvloProactiveSuggestionsSettingsBridge", "requestUpdateAutoExecuteCapability", R"({"capability":"agent_task","enabled":true})"},
        {"nuvloProactiveSuggestionsSettingsBridge", "requestUpdateExcludedAppNames", R"({"excludedAppNames":["Mail","Notes"]})"},
        {"nuvloAppearanceThemesBridge", "saveTheme",
         R"({"theme":{"name":"Dusk","backgroundColorRed":0.1,"backgroundColorGreen":0.1,"backgroundColorBlue":0.2,)"
         R"("primaryColorRed":0.9,"primaryColorGreen":0.5,"primaryColorBlue":0.1,"secondaryColorRed":0.3,"secondaryColorGreen":0.3,)"
         R"("secondaryColorBlue":0.4,"textColorRed":1,"textColorGreen":1,"textColorBlue":1,"surfaceFinish":"metal_backdrop"}})"},
        {"nuvloAppearanceThemesBridge", "deleteTheme", R"({"themeId":"theme-1"})"},
        {"nuvloDateTimeSettingsBridge", "updateDateDisplayStyle", R"({"dateDisplayStyle":"absolute"})"},
        {"nuvloDateTimeSettingsBridge", "updateDateDisplayStyle", R"({"dateDisplayStyle":"relative"})"},
        {"nuvloAppearanceSettingsBridge", "resetDraft", "{}"},
        {"nuvloAppearanceSettingsBridge", "cancelDraft", "{}"},
        {"nuvloAppearanceSettingsBridge", "openColorPicker", R"({"fieldId":"primary","red":0.2,"green":0.4,"blue":0.6})"},
    };
    return messages;
}

// The settings window that shows `page`, if it is open.
std::shared_ptr<platform::Window> windowOf(SimulatedClient& client, const std::shared_ptr<HeadlessWebView>& page)
{
    for (const auto& window : reachableWindows(client))
        for (const auto& view : window->webViews())
            if (view == page)
                return window;
    return nullptr;
}

// A pane's page readies and sends one of its own messages; then, as the step's number chooses,
// time passes for its answer, it sends it again at once, its page readies again, or the person
// closes the settings window while the answer is on its way.
std::string paneSpeaks(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = pageOf(client, "SettingsWebAssets", "Settings");
    if (!page)
        return "no settings window opens";
    const auto& message = pickOf(paneMessages(), argument);
    auto body = boost::json::parse(message.fields).as_object();
    body["type"] = message.type;
    body["requestId"] = fmt::format("sim-pane-{}", argument % 10'000);
    ready(*page, message.bridge);
    client.advance(100ms);
    post(*page, message.bridge, body);
    const auto wait = std::chrono::milliseconds((argument >> 20) % 3'000);
    std::string after;
    switch ((argument >> 16) % 6) {
    case 3:
        post(*page, message.bridge, body);
        after = ", twice";
        break;
    case 4:
        client.advance(wait / 6);
        ready(*page, message.bridge);
        after = ", its page readying again";
        break;
    case 5:
        client.advance(wait / 6);
        if (const auto window = windowOf(client, page)) {
            window->performClose();
            after = fmt::format(", the window closing {} ms later", (wait / 6).count());
        }
        break;
    default:
        break;
    }
    client.advance(wait);
    return fmt::format("the settings page's {} asks {}{}", message.bridge, message.type, after);
}

// The shortcut recorder: a row starts capturing, then the person presses a combination (saved
// as the row's binding now and then) or a modifier twice, presses Escape, cancels, or closes the
// window meanwhile.
std::string recordShortcut(SimulatedClient& client, std::uint32_t argument)
{
    static const std::vector<std::string> rows{"transcribe_audio", "conversation_toggle", "assistant_session", "agent_task",
                                               "home_board_toggle"};
    const auto page = pageOf(client, "SettingsWebAssets", "Settings");
    if (!page)
        return "no settings window opens";
    const auto& row = pickOf(rows, argument);
    constexpr const char* bridge = "nuvloHotkeySettingsBridge";
    ready(*page, bridge);
    client.advance(100ms);
    post(*page, bridge, {{"type", "startCapture"}, {"id", row}});
    client.advance(std::chrono::milliseconds(50 + (argument >> 8) % 500));
    const auto press = [&](std::uint16_t keyCode, const char* characters, platform::KeyModifiers modifiers) {
        const auto key = client.platform->windows->keyWindow();
        const platform::KeyEvent event{platform::KeyEventType::keyDown, keyCode, modifiers, characters, characters,
                                       key ? key->windowNumber() : 0};
        client.platform->keyEvents->send(event, platform::headless::KeyEventTarget::thisApplication);
    };
    std::string did;
    switch ((argument >> 4) % 6) {
    case 5: {
        // Option pressed twice in quick succession: a double-press binding.
        const auto key = client.platform->windows->keyWindow();
        for (const auto modifiers : {platform::KeyModifiers::option, platform::KeyModifiers::none, platform::KeyModifiers::option}) {
            const platform::KeyEvent event{platform::KeyEventType::flagsChanged, 58, modifiers, "", "", key ? key->windowNumber() : 0};
            client.platform->keyEvents->send(event, platform::headless::KeyEventTarget::thisApplication);
            client.advance(30ms);
        }
        did = ", the person presses Option twice";
        break;
    }
    case 0:
    case 1: {
        std::uint64_t seen = 0;
        eventsSince(*page, "nuvloHotkeySettings", seen);
        press(40, "k", platform::KeyModifiers::control | platform::KeyModifiers::option);
        client.advance(100ms);
        did = ", the person presses Control-Option-K";
        for (const auto& event : eventsSince(*page, "nuvloHotkeySettings", seen))
            if (event.contains("binding") && event.at("type") == "captured" && (argument >> 4) % 6 == 1) {
                post(*page, bridge, {{"type", "saveBinding"}, {"requestId", "sim-binding"}, {"id", row},
                                     {"binding", event.at("binding")}});
                did += " and saves it";
            }
        break;
    }
    case 2:
        press(53, "\x1b", platform::KeyModifiers::none);
        did = ", the person presses Escape";
        break;
    case 3:
        post(*page, bridge, {{"type", "cancelCapture"}, {"id", row}});
        did = ", the page cancels it";
        break;
    default:
        if (const auto window = windowOf(client, page)) {
            window->performClose();
            did = ", the window closes meanwhile";
        }
        break;
    }
    client.advance(500ms);
    return fmt::format("the shortcut recorder captures for {}{}", row, did);
}

// The appearance page opens the colour panel for a field and the person picks a colour in it,
// now and then after the panel closed.
std::string pickAColour(SimulatedClient& client, std::uint32_t argument)
{
    static const std::vector<std::string> fields{"background", "primary", "secondary", "text"};
    const auto page = pageOf(client, "SettingsWebAssets", "Settings");
    if (!page)
        return "no settings window opens";
    const auto& field = pickOf(fields, argument);
    ready(*page, appearanceBridge);
    client.advance(100ms);
    post(*page, appearanceBridge, {{"type", "openColorPicker"}, {"fieldId", field}, {"red", 0.1}, {"green", 0.5}, {"blue", 0.9}});
    client.advance(100ms);
    auto& panel = *client.platform->colorPanel;
    const bool closedFirst = (argument >> 8) % 3 == 0;
    if (closedFirst)
        panel.close();
    panel.pickColor(platform::Color::sRGB(double(argument % 256) / 255, 0.3, 0.7, 1));
    client.advance(100ms);
    return fmt::format("the appearance page's colour panel for {} picks a colour{}", field, closedFirst ? " after it closed" : "");
}

// A canonical WAV of one second of silence, 16 kHz mono 16-bit.
std::string silentWav()
{
    constexpr std::uint32_t rate = 16'000;
    constexpr std::uint32_t dataSize = rate * 2;
    std::string bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int at = 0; at < size; ++at)
            bytes.push_back(char((value >> (8 * at)) & 0xff));
    };
    bytes += "RIFF";
    put(36 + dataSize, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(dataSize, 4);
    bytes.append(dataSize, '\0');
    return bytes;
}

void seedPanes(SimulatedClient& client)
{
    client.backend->seedSettings(appearancePath, json::encodeJSON(AppearanceSettings{}));
    // Two past dictations the history pane lists, plays, re-transcribes and deletes.
    std::string list;
    for (int index = 1; index <= 2; ++index)
        list += fmt::format(R"({}{{"id":"history-{}","timestamp":"2026-01-0{}T10:00:00Z","transcription_text":"notes {}",)"
                            R"("model_name":"whisper","audio_file_path":"/audio/history-{}.wav","language":"en","was_edited":false}})",
                            index > 1 ? "," : "", index, index, index, index);
    const auto history = R"({"success":true,"transcriptions":[)" + list + "]}";
    client.scriptUsual("GET", "/transcription/history", ScriptedAnswer::json(200, history));
    client.scriptUsual("GET", "/transcription/search", ScriptedAnswer::json(200, history));
    client.scriptUsual("GET", "/transcription/audio/{id}", ScriptedAnswer::text(200, silentWav()));
    // The models the reasoning panes offer, and the memory documents, proposals, skills and
    // candidates the memory panes list.
    client.scriptUsual("GET", "/models/installed", ScriptedAnswer::json(200, R"({"llm":{"variants":{"a":{"model_id":"model-1",)"
                                                                            R"("name":"Alpha","capabilities":["reasoning"],"valid":true}}}})"));
    client.scriptUsual("GET", "/settings/api_models/reasoning",
                       ScriptedAnswer::json(200, R"({"status":"success","api_models_enabled":true,"models":[{"id":"cloud-1",)"
                                                 R"("name":"c","display_name":"Cloud","provider":"openai","is_api_model":true}]})"));
    if (!client.backend->settings("/settings/memory-intelligence"))
        client.backend->seedSettings("/settings/memory-intelligence",
                                     R"({"memory_after_task_enabled":false,"memory_daily_enabled":true,"memory_daily_time_local":"03:00",)"
                                     R"("memory_processing_model":"model-1","skill_after_task_enabled":true,"skill_daily_enabled":false,)"
                                     R"("skill_daily_time_local":"04:00","skill_reconciliation_min_instances":2})");
    client.scriptUsual("GET", "/memory/", ScriptedAnswer::json(200, R"({"documents":[{"file_name":"profile.md","content":"Likes tea",)"
                                                                    R"("size_bytes":9}]})"));
    client.scriptUsual("GET", "/memory/promotions",
                       ScriptedAnswer::json(200, R"({"proposals":[{"id":"proposal-1","target_file_name":"profile.md","entry":"Likes tea",)"
                                                 R"("source":"task","created_at":"2026-01-01T00:00:00Z","status":"pending"}]})"));
    client.scriptUsual("GET", "/memory/skills",
                       ScriptedAnswer::json(200, R"({"skills":[{"slug":"weekly-report","title":"Weekly report","when_to_use":"Fridays",)"
                                                 R"("triggers":["report"],"size_bytes":10,"cap_bytes":100,"observation_count":3,"version":2}]})"));
    client.scriptUsual("GET", "/memory/skill-candidates",
                       ScriptedAnswer::json(200, R"({"candidates":[{"id":"candidate-1","title":"Triage","when_to_use":"Mornings",)"
                                                 R"("triggers":[],"procedure_markdown":"p","expected_result":"r","source_task_ids":["t1"],)"
                                                 R"("source":"task","created_at":"2026-01-01","status":"pending","observation_count":1}]})"));
    if (!client.backend->settings("/settings/derozu"))
        client.backend->seedSettings("/settings/derozu",
                                     R"({"enabled_sources":["mail"],"history_days":30,"carding_enabled":true,"carding_interval_minutes":60,)"
                                     R"("limit_per_source_per_pass":50,"narrative_enabled":false,"narrative_model":"","narrative_mode":"batch",)"
                                     R"("narrative_scheduled_time":"02:00","narrative_interval_minutes":120,"narrative_batch_size":10,)"
                                     R"("narrative_max_attempts":3,"narrative_max_records":500})");
    client.scriptUsual("GET", "/settings/derozu/stats",
                       ScriptedAnswer::json(200, R"({"collected":4,"summarized":1,"awaiting_summary":3,"awaiting_retry":0,"failed":0,)"
                                                 R"("awaiting_collection":2,"by_source":[{"kind":"mail","collected":4,"awaiting_collection":2}]})"));
    for (const auto* command : {"/settings/derozu/narrative/run-now", "/settings/derozu/carding/run-now",
                                "/settings/derozu/narrative/cancel", "/settings/derozu/narrative/retry-failed"})
        client.scriptUsual("POST", command, ScriptedAnswer::json(200, R"({"status":"success","message":"started"})"));
    client.scriptUsual("GET", "/memory/reconciliation/session/status",
                       ScriptedAnswer::json(200, R"({"active":false,"pending_count":0,"action_count":0})"));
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
                {"a settings pane's page speaks its own words", 6, paneSpeaks},
                {"the shortcut recorder captures", 2, recordShortcut},
                {"the appearance page's colour panel picks", 1, pickAColour},
            },
            {
                {"the person's last change of each appearance field is held everywhere", false, std::chrono::seconds(0),
                 appearanceHeldEverywhere},
            }};
}

} // namespace nuvlo::simulation
