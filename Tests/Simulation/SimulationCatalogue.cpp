// The events a run is made of: the person's, the pages', the backend's, the system's and time's.
#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <map>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <fmt/format.h>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingBridgeIntent.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/Onboarding/SetupAssistantWebView.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Headless/HeadlessUserDefaults.h"
#include "Platform/Menu.h"
#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulatedClient.h"
#include "Simulation/Simulation.h"
#include "Simulation/SimulationArea.h"
#include "Simulation/SocketFrames.h"

namespace nuvlo::simulation {

namespace {

using namespace std::chrono_literals;
using platform::KeyModifiers;
using testing::ScriptedAnswer;

std::string comboName(const platform::KeyCombination& combination)
{
    return fmt::format("key {} modifiers {:#x}", combination.keyCode, std::uint32_t(combination.modifiers));
}

// The names page bridges act on, whether they read "type" or "name", that the client does not
// list itself; Simulation.TheCatalogueSpeaksEveryNameTheBridgesRead compares them with the bridges.
const std::vector<std::string>& namesOnlyTheBridgesKnow()
{
    static const std::vector<std::string> names{
        "acceptSuggestion", "activateBoardAgentTasksSurface", "activateBoardConversationSurface",
        "activateBoardMeetingsSurface", "agentStatusChanged", "ambientPanelReady", "ambientRuntimeChanged",
        "analyzeStyle", "applyEdits", "applySetupHotkey", "bringNuvloBoardTabToFront", "cancel", "cancelCapture",
        "cancelDraft", "cancelEditMode", "cancelFollowUpCapture", "cancelModel", "cancelNewAgentTaskCapture",
        "cancelOperation", "cancelRecording", "cancelRunningAgentTask", "cancelSetupHotkeyCapture",
        "cancelTypedRefinement", "captureScreenshot", "captureSetupHotkey", "checkFilePreviewAvailability",
        "clearFilePreview", "clearInlineNativePreview", "clearSelectedFile", "clearTranscription", "close",
        "closeSetupAssistant", "closeWidget", "closeWindow", "collapse", "collapseSetupAssistant",
        "confirmTaskAutoApprove", "continueSetupAssistant", "copyHistoryMarkdown", "copyHistoryRichText",
        "copyMarkdown", "copyRichText", "copyRichTextToClipboard", "copySampleToClipboard", "copyToClipboard",
        "copyTranscriptionResult", "deactivateBoardAgentTasksSurface", "deactivateBoardConversationSurface",
        "deactivateBoardMeetingsSurface", "declineProposal", "declined", "detachNuvloBoardTab", "dismiss",
        "dismissError", "dismissMeeting", "dismissPanel", "dismissRow", "dontRemind", "drawnIn", "enterEditMode",
        "enterTypedRefinement", "enterVoiceRefinement", "evaluateSetupHotkeys", "expand", "expandSetupAssistant",
        "filePreviewChromeHeight", "focusReconciliationWorkspace", "getConsoleEvidence",
        "growSetupAssistantForConversation", "hideInlineNativePreview", "historyWidgetReady", "initAck",
        "launchAgentTaskOffer", "launchAssistantSessionOffer", "minimize", "minimizePanel", "minimizeSetupAssistant",
        "minimizeWidget", "minimizeWindow", "mute", "nuvloBoardReady", "nuvloBoardThemeApplied",
        "openAgentTaskInResultWidget", "openAgentTaskOrigin", "openColorPicker", "openConnectionAuth",
        "openContainingFolder", "openConversationThreadWindow", "openDetachedAgentTask",
        "openExistingAgentTaskWidget", "openExternalUrl", "openFile", "openFilePreviewWindow", "openHistory",
        "openHistoryExternalUrl", "openLocalWebPreview", "openMeetingWorkspace", "openMemoryFile",
        "openMemoryProposal", "openNativeNuvloBoardTabWindow", "openPowerUserGuide", "openReconciliationWorkspace",
        "openSetupAssistant", "openSkill", "openSkillCandidate", "openSourceTask", "openSystemMicrophoneSettings",
        "openSystemSettings", "panelEmpty", "pickConversationFiles", "pickFiles", "pickHomeFiles",
        "pickTodoReferenceFiles", "pickTodoWorkspaceFiles", "pickWorkspaceDirectory", "previewDraft", "previewFile",
        "previewServerSessionDenied", "previewServerSessionStarted", "previewWindowWillClose", "reactReady",
        "refineFromHistory", "rejectSuggestion", "remindLater", "removeFollowUpCaptureReference", "rendererReady",
        "reportAgentTaskCancellationStage", "reportBoardChromeGeometry", "reportProblem",
        "requestAddExcludedBundleId", "requestAddSample", "requestAddWhitelistPattern", "requestAvailableApps",
        "requestCancelDownload", "requestCancelPrepareLocalServer", "requestCancelProcessing",
        "requestCancelSummarize", "requestCheck", "requestClearAllCaptures", "requestClearAutomationBrowserProfile",
        "requestClearBacklog", "requestClearProfile", "requestCollectNow", "requestCreateModel",
        "requestDeclineCandidate", "requestDeleteAccount", "requestDeleteAllSamples", "requestDeleteModel",
        "requestDeleteSample", "requestDeleteSkill", "requestDeleteTranscription", "requestDeleteWhitelistPattern",
        "requestDownloadModel", "requestFetchGGUFMetadata", "requestFetchLocalGGUFMetadata", "requestGoogleSignIn",
        "requestInstallLocalServerRequirement", "requestLogin", "requestNarrativeProgress", "requestPermission",
        "requestPermissionStatus", "requestPickLocalFile", "requestPlayAudio", "requestPrepareLocalServer",
        "requestProbeHFRepo", "requestProcessBacklog", "requestProcessingProgress", "requestRefreshLocalServerStatus",
        "requestRefreshStats", "requestRemoveApiKey", "requestRemoveExcludedBundleId", "requestRemoveKey",
        "requestRemoveRememberedDomain", "requestResize", "requestRetranscribe", "requestRetryFailedSummaries",
        "requestRunIntelligenceNow", "requestSaveApiKey", "requestSaveKey", "requestSaveLocalServerSecrets",
        "requestSearchApps", "requestSeekAudio", "requestSetApiKeyPreference", "requestSetCompanionStartWithNuvlo",
        "requestSetSearchText", "requestSetTimeFrame", "requestSignOut", "requestSignup", "requestStartCompanion",
        "requestStatus", "requestStopAudio", "requestStopCompanion", "requestSummarizeNow", "requestTestCapture",
        "requestTestConnection", "requestToggleMaster", "requestToggleModel", "requestToggleProvider",
        "requestToggleProviderKeySource", "requestTokenConnect", "requestTokenConnectCancel",
        "requestUpdateAgentTaskAutoReopenOnCompletion", "requestUpdateAgentTaskChainExpansion",
        "requestUpdateAgentTaskDefaultModality", "requestUpdateAgentTaskPushToTalk",
        "requestUpdateAgentTaskPushToTalkThreshold", "requestUpdateAllowVisualFallback",
        "requestUpdateApprovalSetting", "requestUpdateAssistantOutputPasteMode",
        "requestUpdateAssistantSessionDefaultModality", "requestUpdateAssistantSessionPushToTalk",
        "requestUpdateAssistantSessionPushToTalkThreshold", "requestUpdateAutoAnalyzeMode",
        "requestUpdateAutoCleanupEnabled", "requestUpdateAutoCloseOnPaste", "requestUpdateAutoExecuteCapability",
        "requestUpdateAutoPaste", "requestUpdateCleanupTime", "requestUpdateCloseAssistantSessionOnInsert",
        "requestUpdateConversationDefaultConversationOnly", "requestUpdateCooldownMinutes",
        "requestUpdateDefaultSessionMode", "requestUpdateEnabled", "requestUpdateEnabledCapability",
        "requestUpdateEvaluationModel", "requestUpdateExcludedAppNames", "requestUpdateForegroundControlPolicy",
        "requestUpdateFrequencySeconds", "requestUpdateIdleThresholdSeconds",
        "requestUpdateKeepModelLoadedWhileWindowOpen", "requestUpdateMaxStorageMb",
        "requestUpdateMeetingDetectionStartup", "requestUpdateMinimumConfidence", "requestUpdateMode",
        "requestUpdateModel", "requestUpdateModelUnloadDelay", "requestUpdatePostWakeGraceSeconds",
        "requestUpdatePreferredUserBrowser", "requestUpdateProcessingMaxRecords", "requestUpdateProcessingMode",
        "requestUpdateProcessingModel", "requestUpdatePushToTalk", "requestUpdatePushToTalkThreshold",
        "requestUpdateReasoningFallback", "requestUpdateRecordBrowserActionTrace", "requestUpdateRetentionDays",
        "requestUpdateRetranscribeWindowMinutes", "requestUpdateSample", "requestUpdateScheduledProcessingTime",
        "requestUpdateSelectedModel", "requestUpdateSensitiveFillPolicy", "requestUpdateSettings",
        "requestUpdateShowActionHighlights", "requestUpdateSkillAfterTaskEnabled", "requestUpdateSkillDailyEnabled",
        "requestUpdateSkillDailyTimeLocal", "requestUpdateSkillProcessingModel",
        "requestUpdateSkillReconciliationMinInstances", "requestUpdateTextReplacements", "requestUpdateUnloadDelay",
        "requestUpdateUseRegionSelection", "requestUpdateVisionFallback", "requestUpdateWhitelistPattern",
        "requestWindowClose", "requestWindowCollapse", "requestWindowExpand", "requestWindowMinimize", "resetDraft",
        "resolveSetupHotkeys", "restartApplication", "resultWidgetReady", "resume", "retryModel",
        "runIntelligenceNow", "saveAsSample", "saveBinding", "saveConversationPastedImages", "saveDraft",
        "savePastedImages", "saveProfile", "saveSetupReferencePdf", "saveTheme", "saved", "selectAudioFile",
        "selectModel", "selectTranscriptionModel", "setBoardFileDropTarget", "setContextFilter", "setDescription",
        "setInlineNativePreviewFrame", "setLanguage", "setRouteOverride", "setTaskAutoApprove",
        "setupAccountGoogleSignIn", "setupAccountLogin", "setupAccountRefresh", "setupAccountSignup",
        "setupAssistantReady", "showAgentTaskFromHome", "showDiagnosticLogs", "showErrorPopover", "showModelPicker",
        "showNativeModelPicker", "showTranscriptionModelMenu", "start", "startCapture", "startEnrollment",
        "startFollowUpCapture", "startMeeting", "startNewAgentTaskCapture", "startRefinementRecording", "stop",
        "stopFollowUpCapture", "stopNewAgentTaskCapture", "stopRecording", "stopRefinementRecording",
        "submitTypedInstruction", "submitTypedRefinement", "switchInputMode", "toggleChromeCollapse",
        "toggleCollapsePanel", "toggleEnableMonitoring", "toggleMinimizedState", "toggleRecording",
        "toggleResultCollapse", "unfocusedAgentTaskCompleted", "unmute", "updateDateDisplayStyle", "updateEnabled",
        "updateSelectedModel", "updateSelectedTranscriptionModel", "updateSetting", "updateToggle", "upload",
        "validationRunFocused", "widgetHeaderDragGeometry", "widgetHeaderHeight",
    };
    return names;
}

// Every name a bridge acts on: the list above and the ones the client lists itself (the meeting
// page's intents, the setup assistant's supplied actions).
const std::vector<std::string>& messageNames()
{
    static const std::vector<std::string> names = [] {
        auto all = namesOnlyTheBridgesKnow();
        for (const auto& intent : meeting::rawCases(meeting::MeetingBridgeIntent{}))
            all.emplace_back(intent.raw);
        const auto& supplied = SetupAssistantWebView::suppliedActionNames();
        all.insert(all.end(), supplied.begin(), supplied.end());
        std::ranges::sort(all);
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }();
    return names;
}

// What each page says most, by its asset folder; others take the whole vocabulary.
const std::vector<std::string>& pageVocabulary(const std::string& page)
{
    static const std::map<std::string, std::vector<std::string>> vocabularies{
        {"NuvloBoardWebAssets",
         {"nuvloBoardReady", "openConversationThreadWindow", "detachNuvloBoardTab", "bringNuvloBoardTabToFront",
          "openNativeNuvloBoardTabWindow", "openMeetingWorkspace", "requestWindowClose", "requestWindowMinimize",
          "requestWindowCollapse", "requestWindowExpand", "copyToClipboard", "openExternalUrl",
          "activateBoardConversationSurface", "deactivateBoardConversationSurface", "activateBoardMeetingsSurface",
          "activateBoardAgentTasksSurface", "pickConversationFiles", "saveConversationPastedImages", "openHistory"}},
        {"SetupAssistantWebAssets",
         {"setupAssistantReady", "evaluateSetupHotkeys", "applySetupHotkey", "resolveSetupHotkeys", "captureSetupHotkey",
          "cancelSetupHotkeyCapture", "openConnectionAuth", "setupAccountRefresh", "setupAccountLogin", "launchAgentTaskOffer",
          "launchAssistantSessionOffer", "continueSetupAssistant", "closeSetupAssistant", "minimizeSetupAssistant",
          "collapseSetupAssistant", "expandSetupAssistant", "requestPermissionStatus", "requestPermission", "openSystemSettings"}},
        {"VoiceModePanelAssets",
         {"rendererReady", "start", "stop", "startEnrollment", "mute", "unmute", "dismiss", "minimize", "collapse", "expand"}},
        {"TranscriptionWidgetWebAssets",
         {"reactReady", "toggleRecording", "cancelRecording", "stopRecording", "closeWidget", "minimizeWidget",
          "clearTranscription", "selectTranscriptionModel", "showTranscriptionModelMenu", "setLanguage", "toggleMinimizedState",
          "startRefinementRecording", "stopRefinementRecording", "enterTypedRefinement", "submitTypedRefinement",
          "cancelTypedRefinement", "enterEditMode", "applyEdits", "cancelEditMode", "copyMarkdown", "copyRichText"}},
        {"AgentTaskWebAssets",
         {"resultWidgetReady", "startFollowUpCapture", "stopFollowUpCapture", "cancelFollowUpCapture", "cancelRunningAgentTask",
          "openDetachedAgentTask", "close", "requestTokenConnect", "requestTokenConnectCancel", "dismissError",
          "openFilePreviewWindow", "openLocalWebPreview", "submitTypedInstruction", "switchInputMode", "toggleResultCollapse",
          "closeWidget", "minimizeWidget"}},
        {"AgentTaskCaptureInputWebAssets",
         {"startNewAgentTaskCapture", "stopNewAgentTaskCapture", "cancelNewAgentTaskCapture", "close", "pickFiles"}},
    };
    const auto folder = page.substr(0, page.find('/'));
    if (folder == "MeetingAssistantWebAssets") {
        static const std::vector<std::string> intents = [] {
            std::vector<std::string> names;
            for (const auto& intent : meeting::rawCases(meeting::MeetingBridgeIntent{}))
                names.emplace_back(intent.raw);
            return names;
        }();
        return intents;
    }
    const auto found = vocabularies.find(folder);
    return found == vocabularies.end() ? messageNames() : found->second;
}

const std::vector<std::string>& closeNames()
{
    static const std::vector<std::string> names{"close", "closeWidget", "requestWindowClose", "dismiss"};
    return names;
}

// A body in the shape most bridges read, with a payload the named action may take.
boost::json::object messageBody(const std::string& name, std::uint32_t argument)
{
    static const std::array<const char*, 5> ids{"agent_task", "transcribe_audio", "home_board_toggle", "conversation_toggle",
                                                 "assistantSession"};
    boost::json::object payload{{"id", ids[(argument >> 8) % ids.size()]},
                                {"enabled", (argument >> 12) % 2 == 0},
                                {"value", (argument >> 13) % 2 == 0 ? boost::json::value("en") : boost::json::value(7)},
                                {"url", "https://example.com/x"},
                                {"text", "hello " + SimulatedClient::plantedSecrets()[5]}};
    if ((argument >> 14) % 2 == 0)
        payload["binding"] = boost::json::object{{"key", "K"}, {"modifiers", boost::json::array{"control", "option"}}};
    return {{"type", name}, {"name", name}, {"action", name}, {"protocolVersion", 1}, {"payload", payload},
            {"id", payload["id"]}, {"url", "https://example.com/x"},
            {"conversationId", fmt::format("conversation-{}", (argument >> 18) % 3)},
            {"meetingId", fmt::format("meeting-{}", (argument >> 18) % 3)},
            {"taskId", fmt::format("task-{}", (argument >> 18) % 3)}, {"tab", "conversations"},
            {"requestId", fmt::format("sim-{}", argument % 1000)}, {"data", payload}};
}

boost::json::value mutatedBody(std::uint32_t argument)
{
    const auto& name = pickOf(messageNames(), argument);
    switch ((argument >> 16) % 6) {
    case 0:
        return nullptr;
    case 1:
        return boost::json::array{name, 1, nullptr};
    case 2:
        return boost::json::object{{"type", 42}, {"name", boost::json::array{}}, {"payload", "text"}};
    case 3:
        return boost::json::object{{"type", name}, {"name", name}, {"payload", nullptr}, {"requestId", 7}};
    case 4:
        return boost::json::object{{"type", std::string(5000, 'x')}};
    default:
        return boost::json::value(name);
    }
}

// A message of the page's own vocabulary mostly, of any page's now and then.
boost::json::value pageMessage(const std::string& page, std::uint32_t argument)
{
    const auto& names = (argument >> 28) % 4 == 0 ? messageNames() : pageVocabulary(page);
    return messageBody(pickOf(names, argument >> 8), argument);
}

std::string tapHotKey(SimulatedClient& client, std::uint32_t argument, runtime::Duration held)
{
    const auto registered = client.platform->hotKeys->registered();
    if (registered.empty())
        return "no hot key registered";
    const auto combination = pickOf(registered, argument);
    client.platform->hotKeys->press(combination);
    client.advance(held);
    client.platform->hotKeys->release(combination);
    return fmt::format("{} held {} ms", comboName(combination), std::chrono::duration_cast<std::chrono::milliseconds>(held).count());
}

// A registered hot key goes down and stays down: its key-up is a later step, or never comes.
std::string pressHotKeyDown(SimulatedClient& client, std::uint32_t argument)
{
    const auto registered = client.platform->hotKeys->registered();
    if (registered.empty())
        return "no hot key registered";
    const auto combination = pickOf(registered, argument);
    if (std::ranges::find(client.heldKeys, combination) != client.heldKeys.end())
        return comboName(combination) + " is already down";
    client.platform->hotKeys->press(combination);
    client.heldKeys.push_back(combination);
    std::erase(client.lostKeyUps, combination);
    return comboName(combination) + " goes down and stays down";
}

std::string letHeldHotKeyUp(SimulatedClient& client, std::uint32_t argument)
{
    if (client.heldKeys.empty())
        return "no hot key is held";
    const auto at = client.heldKeys.begin() + std::ptrdiff_t(argument % client.heldKeys.size());
    const auto combination = *at;
    client.heldKeys.erase(at);
    client.platform->hotKeys->release(combination);
    return comboName(combination) + " comes up";
}

// While the session is locked or the machine asleep, the held keys' key-ups never reach the client.
std::string heldKeyUpsLost(SimulatedClient& client)
{
    if (client.heldKeys.empty())
        return {};
    const auto lost = client.heldKeys.size();
    client.lostKeyUps.insert(client.lostKeyUps.end(), client.heldKeys.begin(), client.heldKeys.end());
    client.heldKeys.clear();
    return fmt::format(", the key-up of {} held hot key(s) lost", lost);
}

std::string chooseStatusMenuItem(SimulatedClient& client, std::uint32_t argument)
{
    if (!client.delegate->statusBarManager || !client.delegate->statusBarManager->statusBarItem.statusMenu)
        return "no status menu";
    std::vector<const platform::MenuItem*> items;
    for (const auto& item : client.delegate->statusBarManager->statusBarItem.statusMenu->items())
        if (!item.isSeparator && !item.isHidden && item.isEnabled && item.action && item.title != "Quit")
            items.push_back(&item);
    if (items.empty())
        return "no item to choose";
    const auto* item = pickOf(items, argument);
    const auto title = item->title;
    const auto action = item->action;
    // A choice may read a setting synchronously (the dictation widget's show): the driver's clock
    // hand lets the wait's bound pass.
    action();
    return "chose \"" + title + "\"";
}

std::string closeWindow(SimulatedClient& client, std::uint32_t argument, int path)
{
    auto windows = reachableWindows(client);
    // A borderless window has no close button to click.
    if (path == 0)
        std::erase_if(windows, [](const auto& window) { return window->style().borderless; });
    if (windows.empty())
        return "no window to close";
    const auto window = pickOf(windows, argument);
    const auto name = windowName(*window);
    switch (path) {
    case 0:
        window->performClose();
        return "close button of " + name;
    case 1: {
        const platform::KeyEvent commandW{platform::KeyEventType::keyDown, 13, KeyModifiers::command, "w", "w",
                                          window->windowNumber()};
        if (const auto passed = client.platform->keyEvents->send(commandW, platform::headless::KeyEventTarget::thisApplication))
            if (auto* headless = dynamic_cast<platform::headless::HeadlessWindow*>(window.get()))
                headless->performKeyEquivalent(*passed);
        return "Command-W in " + name;
    }
    default:
        window->miniaturize();
        return "minimised " + name;
    }
}

std::string typeKey(SimulatedClient& client, std::uint32_t argument)
{
    const auto key = client.platform->windows->keyWindow();
    const char letter = char('a' + argument % 26);
    const platform::KeyEvent event{platform::KeyEventType::keyDown, std::uint16_t(argument % 50),
                                   (argument >> 8) % 2 ? KeyModifiers::control : KeyModifiers::none, std::string(1, letter),
                                   std::string(1, letter), key ? key->windowNumber() : 0};
    const bool swallowed = !client.platform->keyEvents->send(event, platform::headless::KeyEventTarget::thisApplication);
    return fmt::format("typed '{}' into {}{}", letter, key ? windowName(*key) : "no window", swallowed ? " (swallowed)" : "");
}

std::string paste(SimulatedClient& client, std::uint32_t argument)
{
    auto& pasteboard = *client.platform->pasteboard;
    pasteboard.clearContents();
    pasteboard.setData(platform::PasteboardType::plainText, argument % 2 ? "a note to paste" : std::string(3000, 'p'));
    const auto key = client.platform->windows->keyWindow();
    const platform::KeyEvent commandV{platform::KeyEventType::keyDown, 9, KeyModifiers::command, "v", "v",
                                      key ? key->windowNumber() : 0};
    client.platform->keyEvents->send(commandV, platform::headless::KeyEventTarget::thisApplication);
    return "copied a text and pressed Command-V in " + (key ? windowName(*key) : std::string("no window"));
}

std::string restartBackend(SimulatedClient& client, std::uint32_t argument)
{
    client.backend->stopListening();
    client.backend->dropConnections();
    const auto down = std::chrono::milliseconds(argument % 20'000);
    client.advance(down);
    client.backend->resumeListening();
    return fmt::format("the backend restarts, down {} ms", down.count());
}

// The next 100 ms of the ramp, at the rate the device declares.
platform::audio::PCMBuffer rampBuffer(SimulatedClient& client)
{
    constexpr std::uint32_t frames = 1'600;
    auto buffer = *platform::audio::PCMBuffer::make(*platform::audio::AudioFormat::float32(16'000, 1), frames);
    buffer.setFrameLength(frames);
    for (std::uint32_t frame = 0; frame < frames; ++frame)
        buffer.channel(0)[frame] = float(SimulatedClient::rampSample(client.nextSample + frame)) / 32'768.0f;
    return buffer;
}

// Buffers of the ramp, one per 100 ms as a device gives them, to every engine that taps the
// microphone; each sample goes to one engine only, so a backup's samples tell where they came from.
std::string deliverMicrophone(SimulatedClient& client, std::uint32_t argument)
{
    std::uint32_t accepted = 0;
    for (std::uint32_t buffer = 0; buffer < 1 + argument % 10; ++buffer) {
        for (const auto& engine : client.platform->audioEngines->engines()) {
            if (!engine->isRunning() || !engine->hasTap())
                continue;
            const auto samples = rampBuffer(client);
            if (!engine->deliver(samples))
                continue;
            client.deliveries.push_back({engine.get(), client.nextSample, samples.frameLength(), client.backupsDiskRefusing});
            client.nextSample += samples.frameLength();
            ++accepted;
        }
        client.advance(100ms);
    }
    return fmt::format("the microphone delivers {} buffer(s)", accepted);
}

std::string changeMicrophone(SimulatedClient& client, std::uint32_t argument)
{
    int engines = 0;
    for (const auto& engine : client.platform->audioEngines->engines())
        if (engine->isRunning()) {
            engine->changeConfiguration(argument % 2 == 0);
            ++engines;
        }
    return fmt::format("the audio device changes under {} engine(s){}", engines, argument % 2 == 0 ? ", stopping them" : "");
}

std::string diskFault(SimulatedClient& client, std::uint32_t argument)
{
    using platform::headless::FileOperation;
    static const std::array<FileOperation, 4> operations{FileOperation::write, FileOperation::read, FileOperation::status,
                                                         FileOperation::access};
    static const std::array<const char*, 3> places{"Documents/Nuvlo/Recordings", "Library", ""};
    const auto operation = operations[argument % operations.size()];
    const auto place = client.home.path() / places[(argument >> 4) % places.size()];
    client.platform->fileSystem->injectFault(place, operation);
    client.fileSystem->injectFault(place, operation);
    ++client.changes.diskFaults;
    client.changes.diskFaulty = true;
    client.backupsDiskRefusing = client.backupsDiskRefusing || (argument >> 4) % places.size() != 1;
    return fmt::format("the disk refuses operation {} under ~/{}", int(operation), places[(argument >> 4) % places.size()]);
}

boost::asio::awaitable<void> startMeetingRecording(std::shared_ptr<meeting::LiveTranscriptionViewModel> recorder)
{
    auto start = recorder->startRecording();
    co_await std::move(start);
}

boost::asio::awaitable<void> resumeMeetingCapture(std::shared_ptr<meeting::LiveTranscriptionViewModel> recorder)
{
    auto resume = recorder->resumeCapture();
    co_await std::move(resume);
}

// The meeting recorder starts, stops, pauses or resumes, as its window's buttons have it do.
std::string meetingRecorder(SimulatedClient& client, std::uint32_t argument)
{
    if (!client.delegate->statusBarManager)
        return "no meeting recorder";
    const auto coordinator = client.delegate->statusBarManager->windowCoordinator.meetingSessionCoordinator();
    const auto recorder = coordinator ? coordinator->ensureSession() : nullptr;
    if (!recorder)
        return "no meeting recorder";
    const auto& executor = client.env.runtime().mainExecutor();
    switch (argument % 4) {
    case 0:
        boost::asio::co_spawn(executor, startMeetingRecording(recorder), boost::asio::detached);
        return "the meeting recorder starts";
    case 1:
        recorder->stopRecording(argument % 8 < 4);
        return "the meeting recorder stops";
    case 2:
        recorder->pauseCapture();
        return "the meeting recorder pauses";
    default:
        boost::asio::co_spawn(executor, resumeMeetingCapture(recorder), boost::asio::detached);
        return "the meeting recorder resumes";
    }
}

std::string sleepAndWake(SimulatedClient& client, std::uint32_t argument)
{
    const auto asleep = std::chrono::minutes(1 + argument % 60);
    client.platform->sessionState->setDisplayAsleep(true);
    const auto lost = heldKeyUpsLost(client);
    client.env.clock().advanceTimeOnly(asleep);
    client.platform->sessionState->setDisplayAsleep(false);
    client.env.fireOverdueWaits();
    client.advance(10ms);
    return fmt::format("the machine sleeps {} min and wakes{}", asleep.count(), lost);
}

std::string lockScreen(SimulatedClient& client, std::uint32_t)
{
    auto& session = *client.platform->sessionState;
    session.setScreenLocked(!session.isScreenLocked());
    return session.isScreenLocked() ? "the screen locks" + heldKeyUpsLost(client) : "the screen unlocks";
}

// A change a settings pane's page asks for in its own words, and the backend record that keeps it.
struct PaneChange {
    const char* bridge;
    const char* intent;
    const char* bodyKey;
    const char* resource;
    const char* recordKey;
    const char* pageKey;
    std::vector<boost::json::value> values;
};

const std::vector<PaneChange>& paneChanges()
{
    static const char* detection = "nuvloMeetingDetectionSettingsBridge";
    static const char* automation = "nuvloMeetingAutomationSettingsBridge";
    static const std::vector<PaneChange> changes{
        {detection, "requestUpdateMode", "mode", "/settings/meeting-detection", "mode", "mode", {"prompt", "auto_start"}},
        {detection, "requestUpdateAutoEnd", "enabled", "/settings/meeting-detection", "auto_end", "autoEnd", {true, false}},
        {detection, "requestUpdatePollSeconds", "pollSeconds", "/settings/meeting-detection", "poll_seconds", "pollSeconds", {5, 30, 120}},
        {detection, "requestUpdateCooldownMinutes", "cooldownMinutes", "/settings/meeting-detection", "cooldown_minutes",
         "cooldownMinutes", {5, 15, 60}},
        {detection, "requestUpdateInactivityTimeoutMinutes", "minutes", "/settings/meeting-detection",
         "inactivity_timeout_minutes", "inactivityTimeoutMinutes", {1, 5, 30}},
        {automation, "requestUpdateAutoRetranscribeOnStop", "enabled", "/settings/transcription", "auto_retranscribe_on_stop",
         "autoRetranscribeOnStop", {true, false}},
        {automation, "requestUpdateAutoAnalyzeOnComplete", "enabled", "/settings/transcription", "auto_analyze_on_complete",
         "autoAnalyzeOnComplete", {true, false}},
    };
    return changes;
}

// The records the panes load, as the backend keeps them before the person changes anything.
void seedPaneRecords(SimulatedClient& client)
{
    static const std::vector<std::pair<const char*, const char*>> records{
        {"/settings/meeting-detection",
         R"({"enabled":true,"start_at_startup":false,"mode":"prompt","poll_seconds":10,"excluded_bundle_ids":[],)"
         R"("excluded_app_names":[],"cooldown_minutes":10,"use_calendar_enrichment":false,"require_calendar_match":false,)"
         R"("auto_end":false,"inactivity_timeout_minutes":2})"},
        {"/settings/transcription", R"({"auto_retranscribe_on_stop":false,"auto_analyze_on_complete":false})"},
    };
    for (const auto& [resource, record] : records)
        if (!client.backend->settings(resource))
            client.backend->seedSettings(resource, record);
}

// The pane's page readies (its load goes out), then asks for a change; with `lateLoad` the
// load's answer, read from the record as it was then, comes after the change's.
std::string changeInSettingsPane(SimulatedClient& client, std::uint32_t argument, bool lateLoad = false)
{
    seedPaneRecords(client);
    const auto page = pageOf(client, "SettingsWebAssets", "Settings");
    if (!page)
        return "no settings window opens";
    const auto& change = pickOf(paneChanges(), argument);
    const auto& value = pickOf(change.values, argument >> 8);
    const auto requestId = fmt::format("sim-setting-{}", argument % 100'000);
    const auto url = *page->url();
    const auto delay = std::chrono::milliseconds(1'000 + (argument >> 12) % 9'000);
    if (lateLoad)
        client.misbehaveOnce("GET", change.resource, client.usualAnswerLate("GET", change.resource, delay));
    page->postScriptMessage(change.bridge, boost::json::object{{"type", "reactReady"}, {"protocolVersion", 1}}, url, true);
    client.advance(100ms);
    page->postScriptMessage(change.bridge, boost::json::object{{"type", change.intent}, {"requestId", requestId},
                                                               {change.bodyKey, value}},
                            url, true);
    client.changes.record(change.resource, change.recordKey, value, page, requestId, change.pageKey);
    return fmt::format("the settings page asks {} for {} = {}{}", change.bridge, change.intent, boost::json::serialize(value),
                       lateLoad ? fmt::format(", its load answering after {} ms", delay.count()) : "");
}

std::string chooseVoiceOutputRoute(SimulatedClient& client, std::uint32_t argument)
{
    static const std::vector<std::string> routes{"automatic", "headphones", "speaker"};
    const auto page = pageOf(client, "VoiceModePanelAssets", "Voice Mode…");
    if (!page)
        return "no voice panel opens";
    const auto& route = pickOf(routes, argument);
    const boost::json::object body{{"type", "setRouteOverride"}, {"value", route}, {"protocolVersion", 1}};
    for (const auto& handler : page->configuration().userContentController->handlerNames(platform::ContentWorld::page))
        page->postScriptMessage(handler, body, *page->url(), true);
    client.changes.record({}, "voiceMode.outputRouteOverride", boost::json::value(route));
    return "the voice panel's output route set to " + route;
}

// The person starts voice mode from its panel, stops it with a second stop while the first waits
// for the backend, and now and then starts it again at once; the answers then have time to land.
std::string voicePanelStopsAndStarts(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = pageOf(client, "VoiceModePanelAssets", "Voice Mode…");
    if (!page)
        return "no voice panel opens";
    const auto post = [&](const char* type) {
        const boost::json::object body{{"type", type}, {"protocolVersion", 1}};
        for (const auto& handler : page->configuration().userContentController->handlerNames(platform::ContentWorld::page))
            page->postScriptMessage(handler, body, *page->url(), true);
    };
    post("start");
    client.advance(3s);
    post("stop");
    post("stop");
    // Half the time in the same turn, before the first stop looks at its session again.
    const auto gap = std::chrono::milliseconds(argument % 2 ? 0 : argument % 150);
    client.advance(gap);
    const bool startsAgain = (argument >> 8) % 2 == 0;
    if (startsAgain)
        post("start");
    client.advance(3s);
    client.changes.voiceWish = PersonsChanges::VoiceWish{startsAgain, client.changes.step};
    return fmt::format("the voice panel starts, stops twice{}", startsAgain ? fmt::format(" and starts again {} ms later", gap.count()) : "");
}

// Another process of the person's (a second client, a helper) opens the same preferences and
// writes keys of its own, now and then first a value the file cannot hold as it is (a NaN).
std::string secondClientWrites(SimulatedClient& client, std::uint32_t argument)
{
    auto& platform = *client.platform;
    const auto domain = platform.mainBundle->bundleIdentifier().value_or("com.nuvlo.client");
    {
        std::ifstream in(platform.userDefaults->fileFor(domain));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        boost::system::error_code error;
        const auto stored = boost::json::parse(text, error);
        if (!error && stored.is_object())
            for (const auto& [key, value] : stored.as_object())
                if (!client.changes.secondClientKeys.contains(key))
                    client.changes.firstClientKeys.insert(key);
    }
    platform::headless::HeadlessUserDefaults second(platform.fileSystem, platform.processInfo->homeDirectory() / "Library/Preferences",
                                                    domain);
    const auto store = second.standard();
    const bool unwritable = (argument >> 12) % 4 == 0;
    if (unwritable)
        store->set("secondClient.unwritable", std::numeric_limits<double>::quiet_NaN());
    const auto key = fmt::format("secondClient.key{}", argument % 4);
    const boost::json::value value = std::int64_t(argument % 1000);
    store->set(key, value);
    client.changes.secondClientKeys.insert_or_assign(key, value);
    // That write was the other process's work, not this client's main thread: a moment passes
    // after it, so the step is not held to the main thread's bound.
    client.advance(10ms);
    return fmt::format("a second client in the same home writes {}{} = {}", unwritable ? "a NaN, then " : "", key,
                       boost::json::serialize(value));
}

std::string setWallClock(SimulatedClient& client, std::uint32_t argument)
{
    static const std::array<runtime::Duration, 5> jumps{std::chrono::hours(1), std::chrono::hours(26), -std::chrono::hours(1),
                                                        -std::chrono::hours(25), std::chrono::minutes(-3)};
    const auto by = jumps[argument % jumps.size()];
    client.env.clock().setWallClockBy(by);
    client.advance(10ms);
    return fmt::format("the wall clock is set by {} min", std::chrono::duration_cast<std::chrono::minutes>(by).count());
}

// Files dragged from elsewhere and dropped on a reachable page, in the order the system delivers
// the drag's events; the drag leaves without a drop now and then.
std::string dropOnPage(SimulatedClient& client, std::uint32_t argument)
{
    using platform::headless::DragPhase;
    const auto pages = reachablePages(client);
    if (pages.empty())
        return "no page to drop on";
    const auto& page = pickOf(pages, argument);
    platform::DraggingInfo info;
    info.location = {40, 40};
    for (std::uint32_t file = 0; file < 1 + (argument >> 8) % 3; ++file) {
        const auto& name = pickOf(SimulatedClient::droppableFiles(), (argument >> 10) + file);
        info.fileURLs.push_back("file://" + (client.home.path() / name).string());
    }
    page->drag(DragPhase::entered, info);
    const auto operation = page->drag(DragPhase::updated, info).operation;
    const bool leaves = (argument >> 16) % 5 == 0;
    bool accepted = false;
    if (leaves) {
        page->drag(DragPhase::exited, info);
    } else if (page->drag(DragPhase::prepare, info).accepted) {
        accepted = page->drag(DragPhase::perform, info).accepted;
        page->drag(DragPhase::conclude, info);
    }
    page->drag(DragPhase::ended, info);
    return fmt::format("{} file(s) dragged onto page {} (operation {}){}", info.fileURLs.size(), SimulatedClient::pageName(*page),
                       int(operation), leaves ? ", leaving without a drop" : accepted ? ", dropped" : ", refused");
}

// The board opens a conversation in a window of its own or detaches its tab, or a thread
// window's page asks to close, as the person's clicks on those pages would.
std::string boardOpensWindow(SimulatedClient& client, std::uint32_t argument)
{
    const auto board = pageOf(client, "NuvloBoardWebAssets", "Nuvlo Home");
    if (!board)
        return "no board opens";
    const auto conversation = fmt::format("conversation-{}", (argument >> 8) % 3);
    switch (argument % 4) {
    case 0:
        postFromPage(*board, {{"type", "detachNuvloBoardTab"}, {"tabId", "todos"}});
        client.advance(100ms);
        return "the board detaches its tab \"todos\"";
    case 1: {
        std::vector<std::shared_ptr<platform::headless::HeadlessWebView>> boards;
        for (auto& page : reachablePages(client))
            if (SimulatedClient::pageName(*page).starts_with("NuvloBoardWebAssets") && page != board)
                boards.push_back(std::move(page));
        if (boards.empty())
            return "no thread or tab window to close";
        postFromPage(*pickOf(boards, argument >> 8), {{"type", "requestWindowClose"}});
        client.advance(100ms);
        return "a thread or tab window's page asks to close";
    }
    default:
        postFromPage(*board, {{"type", "openConversationThreadWindow"}, {"conversationId", conversation}});
        client.advance(100ms);
        return "the board opens " + conversation + " in a thread window";
    }
}

// A dictation is stopped or cancelled from its widget and the next one starts soon after,
// within the delays the first one left behind now and then.
std::string dictationRestarted(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = pageOf(client, "TranscriptionWidgetWebAssets", "Transcription");
    if (!page)
        return "no dictation widget opens";
    const auto say = [&](const char* type) { postFromPage(*page, {{"type", type}, {"protocolVersion", 1}}); };
    // A dictation records from the microphone's first buffer.
    const auto start = [&] {
        say("toggleRecording");
        client.advance(100ms);
        deliverMicrophone(client, 0);
    };
    say("reactReady");
    start();
    const auto recorded = std::chrono::milliseconds(argument % 2'000);
    client.advance(recorded);
    const char* end = (argument >> 12) % 4 ? "cancelRecording" : "toggleRecording";
    say(end);
    const auto gap = std::chrono::milliseconds((argument >> 16) % 2'000);
    client.advance(gap);
    start();
    client.advance(100ms);
    const auto& statusBar = client.delegate->statusBarManager;
    const auto controller = statusBar ? statusBar->transcriptionController : nullptr;
    const auto model = controller ? controller->viewModel() : nullptr;
    return fmt::format("a dictation of {} ms ends by {}, the next starts {} ms later{}", recorded.count(), end, gap.count(),
                       model ? fmt::format(" ({}, \"{}\")", toString(model->recordingLifecycle.get()), model->transcriptionText.get())
                             : std::string());
}

// The meeting window's page works on the seeded history (or a meeting the backend never listed)
// while a recording may start, stop or be cancelled beside it.
// The past meeting an intent reaches: the one it names (a delete), the one shown (a rename, a resume).
void noteMeetingAddressed(SimulatedClient& client, std::string_view intent, const std::string& named)
{
    const auto& statusBar = client.delegate->statusBarManager;
    const auto& coordinator = statusBar ? statusBar->windowCoordinator.meetingSessionCoordinatorStorage() : nullptr;
    const auto& model = coordinator ? coordinator->viewModel() : nullptr;
    const auto shown = model && model->isViewingPastMeeting.get() ? model->selectedMeetingId.get() : std::nullopt;
    auto& changes = client.changes;
    if (intent == "deleteMeeting")
        changes.meetingsDeleted.insert(named);
    else if (intent == "updateMetadata" && shown)
        changes.meetingsRenamed.insert(*shown);
    else if (intent == "resumeMeeting" && shown)
        changes.meetingsResumed.insert(*shown);
}

std::string meetingHistoryWork(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = pageOf(client, "MeetingAssistantWebAssets", "Vuvorediz");
    if (!page)
        return "no meeting window opens";
    const auto meetingId = fmt::format("meeting-{}", (argument >> 8) % 4);
    static const std::vector<std::pair<const char*, const char*>> intents{
        {"selectMeeting", R"({})"},
        {"updateMetadata", R"({"name":"Renamed","purpose":"Review","participants":"Ana"})"},
        {"deleteMeeting", R"({})"},
        {"resumeMeeting", R"({})"},
        {"startAnalysis", R"({"modes":["summary"]})"},
        {"viewAnalysis", R"({"filename":"summary.json"})"},
        {"toggleRecording", R"({})"},
        {"cancelRecording", R"({})"},
    };
    const auto& [intent, payload] = pickOf(intents, argument);
    auto body = boost::json::parse(payload).as_object();
    body["type"] = intent;
    body["meetingId"] = meetingId;
    noteMeetingAddressed(client, intent, meetingId);
    postFromPage(*page, {{"type", "reactReady"}});
    postFromPage(*page, body);
    client.advance(100ms);
    return fmt::format("the meeting page asks {} for {}", intent, meetingId);
}

// The writing assistant takes a typed instruction, streams its answer and pastes it; now and then
// a refinement follows, or its window closes while the answer streams.
std::string writingAssistantAnswers(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = pageOf(client, "AssistantSessionWebAssets", "Open Vask");
    if (!page)
        return "no writing assistant opens";
    postFromPage(*page, {{"type", "reactReady"}});
    postFromPage(*page, {{"type", "submitTypedInstruction"}, {"text", "make it short"}});
    const auto streaming = std::chrono::milliseconds(argument % 2'500);
    client.advance(streaming);
    std::string after;
    switch ((argument >> 12) % 4) {
    case 0: {
        const auto windows = reachableWindows(client);
        for (const auto& window : windows)
            for (const auto& view : window->webViews())
                if (view == page) {
                    client.changes.closedAssistant = PersonsChanges::ClosedSession{
                        client.backend->requests().size(), client.platform->keyEvents->postedEvents().size()};
                    window->performClose();
                    after = ", then its window closes";
                }
        break;
    }
    case 1:
        postFromPage(*page, {{"type", "enterTypedRefinement"}});
        postFromPage(*page, {{"type", "submitTypedRefinement"}, {"text", "shorter"}});
        after = ", then a refinement";
        break;
    default:
        break;
    }
    client.advance(3s);
    return fmt::format("the writing assistant answers a typed instruction, {} ms streamed{}", streaming.count(), after);
}

// The browser or another application hands the client one of its callback addresses: a sign-in's
// tokens (planted secrets), a tool connection's completion, a chat workspace's authorisation, or
// one the client must refuse.
std::string callbackURLOpened(SimulatedClient& client, std::uint32_t argument)
{
    const auto& secrets = SimulatedClient::plantedSecrets();
    const std::vector<std::string> urls{
        "nuvlo://auth/callback?access_token=" + secrets[3] + "&refresh_token=" + secrets[2],
        "nuvlo://auth/callback?access_token=&refresh_token=" + secrets[2],
        "nuvlo://mcp/connection_complete?connection_id=conn-1&status=success",
        "nuvlo://mcp/connection_complete?status=error&message=" + secrets[6],
        "nuvlo://mcp/slack_oauth_callback?state=state-1&code=" + secrets[6],
        "https://example.com/auth/callback?access_token=" + secrets[3],
        "nuvlo://auth/callback?%zz",
    };
    const auto& url = pickOf(urls, argument);
    client.delegate->applicationOpenURLs({url});
    client.advance(100ms);
    return "the client is asked to open callback " + std::to_string(argument % urls.size());
}

// The setup assistant's page asks to capture a shortcut for one of its rows.
std::string setupCapturesShortcut(SimulatedClient& client, std::uint32_t argument)
{
    static const std::vector<std::string> rows{"transcribe_audio", "conversation_toggle", "assistant_session", "agent_task",
                                               "home_board_toggle"};
    const auto find = [&] {
        for (auto& page : reachablePages(client))
            if (SimulatedClient::pageName(*page).starts_with("SetupAssistantWebAssets"))
                return page;
        return std::shared_ptr<platform::headless::HeadlessWebView>();
    };
    auto page = find();
    if (!page) {
        client.delegate->presentSetupAssistantWindowFromDelegate();
        client.advance(100ms);
        page = find();
    }
    if (!page)
        return "no setup assistant opens";
    const auto& row = pickOf(rows, argument);
    postFromPage(*page, {{"name", "captureSetupHotkey"}, {"payload", {{"id", row}}},
                         {"requestId", fmt::format("sim-capture-{}", argument % 1000)}});
    client.advance(100ms);
    return "the setup page captures a shortcut for " + row;
}

} // namespace

std::vector<std::string> pageMessageNamesSent() { return messageNames(); }

std::string microphoneAudio(SimulatedClient& client, std::uint32_t argument) { return deliverMicrophone(client, argument); }

std::vector<std::string> pageNamesOnlyTheBridgesKnow() { return namesOnlyTheBridgesKnow(); }

const std::vector<Event>& catalogue()
{
    static const std::vector<Event> coreEvents{
        {"tap a hot key", 6, [](SimulatedClient& c, std::uint32_t a) { return tapHotKey(c, a, 60ms); }},
        {"hold a hot key", 4,
         [](SimulatedClient& c, std::uint32_t a) { return tapHotKey(c, a, std::chrono::milliseconds(300 + a % 4000)); }},
        {"press a hot key twice", 2,
         [](SimulatedClient& c, std::uint32_t a) { return tapHotKey(c, a, 20ms) + ", then " + tapHotKey(c, a, 20ms); }},
        {"a hot key goes down", 3, pressHotKeyDown},
        {"a held hot key comes up", 3, letHeldHotKeyUp},
        {"choose a status menu item", 8, chooseStatusMenuItem},
        {"close a window with its button", 3, [](SimulatedClient& c, std::uint32_t a) { return closeWindow(c, a, 0); }},
        {"close a window with Command-W", 3, [](SimulatedClient& c, std::uint32_t a) { return closeWindow(c, a, 1); }},
        {"minimise a window", 1, [](SimulatedClient& c, std::uint32_t a) { return closeWindow(c, a, 2); }},
        {"the page closes its window", 3,
         [](SimulatedClient& c, std::uint32_t a) {
             return postToPage(c, a, [&](const std::string&) { return boost::json::value(messageBody(pickOf(closeNames(), a >> 8), a)); });
         }},
        {"type a key", 2, typeKey},
        {"copy and paste", 1, paste},
        {"a page message", 8,
         [](SimulatedClient& c, std::uint32_t a) {
             return postToPage(c, a, [&](const std::string& page) { return pageMessage(page, a); });
         }},
        {"a page message repeated", 2,
         [](SimulatedClient& c, std::uint32_t a) {
             return postToPage(c, a, [&](const std::string& page) { return pageMessage(page, a); }, 2 + a % 3);
         }},
        {"a mutated page message", 2,
         [](SimulatedClient& c, std::uint32_t a) { return postToPage(c, a, [&](const std::string&) { return mutatedBody(a); }); }},
        {"a route answers late", 3,
         [](SimulatedClient& c, std::uint32_t a) {
             const auto delay = std::chrono::milliseconds(1'000 + a % 60'000);
             return misbehave(c, a >> 3, fmt::format("answers after {} ms", delay.count()),
                              [&](const SimulatedClient::Route& route) { return c.usualAnswerLate(route.method, route.path, delay); });
         }},
        {"a route fails", 3,
         [](SimulatedClient& c, std::uint32_t a) {
             static const std::array<int, 5> statuses{500, 502, 401, 422, 503};
             const int status = statuses[a % statuses.size()];
             return misbehave(c, a >> 3, fmt::format("fails {} echoing secrets", status), [status](const SimulatedClient::Route&) {
                 return ScriptedAnswer::json(status, SimulatedClient::secretEchoingError());
             });
         }},
        {"a route drops its connection", 2,
         [](SimulatedClient& c, std::uint32_t a) {
             return misbehave(c, a, "drops the connection", [](const SimulatedClient::Route&) { return ScriptedAnswer::dropped(); });
         }},
        {"a route answers garbled", 2,
         [](SimulatedClient& c, std::uint32_t a) {
             return misbehave(c, a >> 1, "answers garbled", [a](const SimulatedClient::Route&) {
                 return a % 2 ? ScriptedAnswer::json(200, R"({"status":"success","settings":)")
                              : ScriptedAnswer::garbageBytes("HTTP/1.1 200 OK\r\nContent-Length: 9999\r\n\r\n{\"sta");
             });
         }},
        {"a route hangs", 1,
         [](SimulatedClient& c, std::uint32_t a) {
             return misbehave(c, a, "hangs", [](const SimulatedClient::Route&) { return ScriptedAnswer::hanging(); });
         }},
        {"a socket frame", 8, [](SimulatedClient& c, std::uint32_t a) { return socketFrame(c, a, false); }},
        {"a mutated socket frame", 2, [](SimulatedClient& c, std::uint32_t a) { return socketFrame(c, a, true); }},
        {"the sockets close", 1,
         [](SimulatedClient& c, std::uint32_t a) {
             c.backend->closeSockets(a % 2 ? 1011 : 1000, "going away");
             return std::string("the backend closes every socket");
         }},
        {"the backend restarts", 1, restartBackend},
        {"microphone audio", 4, deliverMicrophone},
        {"the audio device changes", 1, changeMicrophone},
        {"the microphone fails to start", 1,
         [](SimulatedClient& c, std::uint32_t a) {
             const bool fails = a % 2 == 0;
             c.platform->audioEngines->setStartFailure(fails ? std::optional<std::string>("device busy") : std::nullopt);
             return std::string(fails ? "microphones now fail to start" : "microphones start again");
         }},
        {"the disk fails", 1, diskFault},
        {"the disk heals", 1,
         [](SimulatedClient& c, std::uint32_t) {
             c.platform->fileSystem->removeFaults();
             c.fileSystem->removeFaults();
             c.changes.diskFaulty = false;
             c.backupsDiskRefusing = false;
             return std::string("the disk heals");
         }},
        {"the screen locks or unlocks", 1, lockScreen},
        {"the meeting recorder", 3, meetingRecorder},
        {"open the setup assistant", 1,
         [](SimulatedClient& c, std::uint32_t) {
             c.delegate->presentSetupAssistantWindowFromDelegate();
             return std::string("the setup assistant opens");
         }},
        {"the machine sleeps and wakes", 1, sleepAndWake},
        {"the board opens a thread or tab window", 2, boardOpensWindow},
        {"a dictation ends and the next starts", 2, dictationRestarted},
        {"the setup page captures a shortcut", 1, setupCapturesShortcut},
        {"the meeting page works on its history", 3, meetingHistoryWork},
        {"a callback address is opened", 1, callbackURLOpened},
        {"the writing assistant answers", 2, writingAssistantAnswers},
        {"time passes", 14,
         [](SimulatedClient& c, std::uint32_t a) {
             const auto span = std::chrono::milliseconds(a % 60'001);
             c.advance(span);
             return fmt::format("{} ms pass", span.count());
         }},
        {"a setting changed in a settings pane", 3, [](SimulatedClient& c, std::uint32_t a) { return changeInSettingsPane(c, a); }},
        {"the voice output route chosen", 1, chooseVoiceOutputRoute},
        {"a second client writes the preferences", 1, secondClientWrites},
        {"the wall clock is set", 1, setWallClock},
        {"files dropped on a page", 2, dropOnPage},
        {"a settings pane reloads late around a change", 2,
         [](SimulatedClient& c, std::uint32_t a) { return changeInSettingsPane(c, a, true); }},
        {"the voice panel stops and starts again", 2, voicePanelStopsAndStarts},
    };
    static const std::vector<Event> all = [] {
        auto events = coreEvents;
        for (const auto& area : areas())
            events.insert(events.end(), area.events.begin(), area.events.end());
        return events;
    }();
    return all;
}

const std::vector<Area>& areas()
{
    static const std::vector<Area> all{meetingsArea(),          meetingDetectionArea(), agentTasksArea(),
                                       connectionsAndModelsArea(), settingsPanesArea(),  voiceAndDictationArea(),
                                       assistantArea(),          runtimeArea()};
    return all;
}

} // namespace nuvlo::simulation
