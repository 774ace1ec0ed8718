#include "App/StatusBar/StatusBarMenuBuilder.h"

#include "App/StatusBar/StatusBarMenuHotkeyHint.h"
#include "Platform/Menu.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/Hotkeys/HotkeyService.h"

namespace nuvlo {

namespace {

std::string featureTitle(const char* brand, const char* role) { return std::string("Open ") + brand + " (" + role + ")"; }

struct StatusMenuRow {
    std::string title;
    const char* action = nullptr;
    int tag = 0;
    bool isHidden = false;
    // The hot-key binding whose hint the title carries.
    const char* binding = nullptr;
};

std::vector<StatusMenuRow> statusMenuRows()
{
    using B = StatusBarMenuBuilder;
    return {
        {B::startupNoticeTitle, nullptr, B::startupNoticeTag},
        {"Settings", "openNewSettings", B::settingsTag},
        {"Nuvlo Home", "openNuvloBoard"},
        {},
        {B::hotkeysTitle, "toggleHotkeys", B::hotkeysTag},
        {B::voiceActivationTitle, "toggleVoiceListener", B::voiceActivationTag},
        {B::activityCaptureTitle, "toggleActivityCapture", B::activityCaptureTag, true},
        {B::meetingDetectionTitle, "toggleMeetingDetection", B::meetingDetectionTag, true},
        {},
        {B::conversationTitle, "handleConversationAction", B::conversationTag, false, "conversation_toggle"},
        {B::transcriptionTitle, "toggleTranscriptionWidget", B::transcriptionTag, false, "transcribe_audio"},
        {"   Transcription History", "openTranscriptionHistory", B::transcriptionHistoryTag},
        {"   Transcribe Audio File", "showAudioFileUploader", B::transcribeAudioFileTag},
        {B::assistantSessionTitle(), "openAssistantSession", 0, false, "assistantSession"},
        {B::agentTaskTitle(), "openAgentTask", B::agentTaskTag, false, "agentTask"},
        {},
        {B::ambientSuggestionsTitle, "openAmbientSuggestions", B::ambientSuggestionsTag, true},
        {"Vuvorediz (Meeting / Call Assistant)", "openLiveTranscription"},
        {"Voice Mode…", "openVoiceMode", B::voiceModeTag},
        {},
        {"Report a Problem…", "reportProblem", B::reportProblemTag},
        {"Report a Problem on GitHub…", "reportProblemOnGitHub", B::reportProblemOnGitHubTag},
        {"Quit", "quitApp", B::quitTag},
    };
}

platform::MenuItem makeItem(const StatusMenuRow& row, const HotkeyService& hotkeyService,
                            const std::function<void(const std::string&)>& target)
{
    if (row.title.empty())
        return platform::MenuItem::separator();
    platform::MenuItem item;
    item.title = row.title;
    item.tag = row.tag;
    item.isHidden = row.isHidden;
    item.keyModifiers = platform::KeyModifiers::none;
    if (row.action) {
        item.actionName = row.action;
        item.action = [target, action = std::string(row.action)] {
            if (target)
                target(action);
        };
    } else {
        item.isEnabled = false;
    }
    if (row.binding)
        if (const auto binding = hotkeyService.hotkeyBindings.find(row.binding); binding != hotkeyService.hotkeyBindings.end())
            updateMenuItemWithHotkey(item, binding->second.key, binding->second.modifiers, binding->second.isDoublePress,
                                     binding->second.doublePressKey);
    return item;
}

} // namespace

const std::string& StatusBarMenuBuilder::assistantSessionTitle()
{
    static const std::string title = featureTitle("Vask", "Quick Assist");
    return title;
}

const std::string& StatusBarMenuBuilder::agentTaskTitle()
{
    static const std::string title = featureTitle("Tesmar", "Agent");
    return title;
}

std::shared_ptr<platform::Menu> StatusBarMenuBuilder::buildMenu(const HotkeyService& hotkeyService,
                                                                std::function<void(const std::string& action)> target)
{
    auto menu = platform::environment().menus->makeMenu("Nuvlo");
    for (const auto& row : statusMenuRows())
        menu->addItem(makeItem(row, hotkeyService, target));
    return menu;
}

} // namespace nuvlo
