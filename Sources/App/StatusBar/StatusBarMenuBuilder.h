// The status menu, built once at start-up: the start-up notice, settings and home, the feature
// switches, the dictation, assistant and agent entries with their hot-key hints, the panels,
// problem reports and quit. Items are found by their tags afterwards.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace nuvlo::platform {
class Menu;
}

namespace nuvlo {

class HotkeyService;

struct StatusBarMenuBuilder {
    static constexpr int settingsTag = 100;
    static constexpr int hotkeysTag = 101;
    static constexpr int voiceActivationTag = 102;
    static constexpr int activityCaptureTag = 103;
    static constexpr int transcriptionTag = 105;
    static constexpr int conversationTag = 108;
    static constexpr int transcribeAudioFileTag = 110;
    static constexpr int quitTag = 111;
    static constexpr int transcriptionHistoryTag = 112;
    static constexpr int agentTaskTag = 113;
    static constexpr int ambientSuggestionsTag = 114;
    static constexpr int meetingDetectionTag = 115;
    static constexpr int reportProblemTag = 116;
    static constexpr int startupNoticeTag = 117;
    static constexpr int voiceModeTag = 118;
    static constexpr int reportProblemOnGitHubTag = 119;

    static constexpr const char* startupNoticeTitle =
        "Nuvlo is still starting up. Hotkeys and voice turn on when it is ready.";
    static constexpr const char* hotkeysTitle = "Hotkeys";
    static constexpr const char* voiceActivationTitle = "Voice Activation (\"Hey Nuvlo\")";
    static constexpr const char* activityCaptureTitle = "Activity Capture";
    static constexpr const char* meetingDetectionTitle = "Meeting/Call Detection";
    static constexpr const char* conversationTitle = "Conversation";
    static constexpr const char* transcriptionTitle = "Transcription";
    static constexpr const char* ambientSuggestionsTitle = "Proactive Suggestions";
    // "Open Vask (Quick Assist)" and "Open Tesmar (Agent)".
    static const std::string& assistantSessionTitle();
    static const std::string& agentTaskTitle();

    // Each item with an action sends the action's name (such as "openNewSettings") to `target`.
    static std::shared_ptr<platform::Menu> buildMenu(const HotkeyService& hotkeyService,
                                                     std::function<void(const std::string& action)> target);
};

} // namespace nuvlo
