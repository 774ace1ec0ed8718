#include "App/StatusBar/StatusBarMenuUpdater.h"

#include "App/StatusBar/StatusBarManager.h"
#include "App/StatusBar/StatusBarMenuBuilder.h"
#include "App/StatusBar/StatusBarMenuHotkeyHint.h"
#include "Platform/Menu.h"
#include "Services/Hotkeys/HotkeyService.h"

namespace nuvlo {

namespace {

using B = StatusBarMenuBuilder;

void setSwitch(platform::Menu& menu, int tag, bool isOn, const char* title)
{
    if (auto* item = menu.itemWithTag(tag)) {
        item->isOn = isOn;
        item->title = title;
        item->attributedTitle.reset();
    }
}

// Shown only while `isEnabled`; a hidden item keeps its old state and title.
void setFeatureSwitch(platform::Menu& menu, int tag, bool isEnabled, bool isOn, const char* title)
{
    auto* item = menu.itemWithTag(tag);
    if (!item)
        return;
    item->isHidden = !isEnabled;
    if (isEnabled)
        setSwitch(menu, tag, isOn, title);
}

void applyHint(platform::MenuItem* item, const HotkeyService& hotkeyService, const char* binding, const std::string& title)
{
    const auto found = hotkeyService.hotkeyBindings.find(binding);
    if (!item || found == hotkeyService.hotkeyBindings.end())
        return;
    item->title = title;
    item->attributedTitle.reset();
    const auto& hotkey = found->second;
    updateMenuItemWithHotkey(*item, hotkey.key, hotkey.modifiers, hotkey.isDoublePress, hotkey.doublePressKey);
}

// The writing-assistant item has no tag: the first item whose title begins with its title.
platform::MenuItem* assistantSessionItem(platform::Menu& menu)
{
    const auto& title = B::assistantSessionTitle();
    return menu.firstItem([&](const platform::MenuItem& item) { return item.title.starts_with(title); });
}

} // namespace

void StatusBarMenuUpdater::updateMenuItems(platform::Menu& menu, const HotkeyService& hotkeyService,
                                           const StatusBarManager* manager)
{
    setSwitch(menu, B::hotkeysTag, hotkeyService.isEnabled.get(), B::hotkeysTitle);
    if (manager) {
        setSwitch(menu, B::voiceActivationTag, manager->isVoiceListenerEnabled.get(), B::voiceActivationTitle);
        setFeatureSwitch(menu, B::activityCaptureTag, manager->isActivityCaptureEnabled.get(),
                         manager->isActivityCaptureActive.get(), B::activityCaptureTitle);
    }
    applyHint(menu.itemWithTag(B::transcriptionTag), hotkeyService, "transcribe_audio", B::transcriptionTitle);
    if (manager) {
        setFeatureSwitch(menu, B::ambientSuggestionsTag, manager->isAmbientSuggestionsEnabled.get(),
                         manager->isAmbientSuggestionsRunning.get(), B::ambientSuggestionsTitle);
        setFeatureSwitch(menu, B::meetingDetectionTag, manager->isMeetingDetectionEnabled.get(),
                         manager->isMeetingDetectionRunning.get(), B::meetingDetectionTitle);
    }
    applyHint(menu.itemWithTag(B::conversationTag), hotkeyService, "conversation_toggle", B::conversationTitle);
    applyHint(assistantSessionItem(menu), hotkeyService, "assistantSession", B::assistantSessionTitle());
    applyHint(menu.itemWithTag(B::agentTaskTag), hotkeyService, "agentTask", B::agentTaskTitle());
}

} // namespace nuvlo
