#include "Settings/Appearance/TextSizeShortcutMonitor.h"

#include "Models/AppearanceSettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/TextView.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/Appearance/AppearanceSettingsPane.h"
#include "Settings/Appearance/ReactAppearanceSettingsWebView.h"
#include "Settings/Shell/SettingsShellWindowController.h"
#include "Support/Appearance/AestheticSystem.h"

namespace nuvlo {

namespace {

boost::asio::awaitable<void> keepingAlive(std::shared_ptr<void>, boost::asio::awaitable<void> work)
{
    co_await std::move(work);
}

// An input method is composing in the key window's text view.
bool isComposingText()
{
    const auto keyWindow = platform::environment().windows->keyWindow();
    const auto textView = keyWindow ? std::dynamic_pointer_cast<platform::TextView>(keyWindow->firstResponder()) : nullptr;
    return textView && textView->hasMarkedText();
}

} // namespace

TextSizeShortcutMonitor::Functions TextSizeShortcutMonitor::Functions::over(
    APIClient& client, std::function<SettingsShellWindowController&()> shell)
{
    return {
        .currentSettings = [&client] { return client.settingsCaches().cachedAppearanceSettings.get(); },
        .applySettings =
            [&client](const AppearanceSettings& settings) {
                client.settingsCaches().cachedAppearanceSettings.replace(settings);
                AestheticSystem::load(settings.userValues());
                platform::environment().notifications->post(std::string(appearanceSettingsCacheUpdated));
            },
        .persistSettings = [&client](AppearanceSettings settings) { return persistToBackend(client, std::move(settings)); },
        .applyToUnsavedDraft =
            [shell](TextSizeShortcut shortcut) {
                return applyToSettingsDraft(shell().pane<AppearanceSettingsPane>(), shortcut);
            },
        .loadSettings = [&client] { return loadFromBackend(client); },
    };
}

TextSizeShortcutMonitor::Functions TextSizeShortcutMonitor::Functions::defaults()
{
    return over(APIClient::shared(), [] () -> SettingsShellWindowController& { return SettingsShellWindowController::shared(); });
}

std::shared_ptr<TextSizeShortcutMonitor> TextSizeShortcutMonitor::make(Functions functions, runtime::Duration saveDelay)
{
    return std::shared_ptr<TextSizeShortcutMonitor>(new TextSizeShortcutMonitor(std::move(functions), saveDelay));
}

TextSizeShortcutMonitor::TextSizeShortcutMonitor(Functions functions, runtime::Duration saveDelay)
    : functions_(std::move(functions))
    , saveDelay_(saveDelay)
{
}

void TextSizeShortcutMonitor::start()
{
    if (eventMonitor_.isActive())
        return;
    eventMonitor_ = platform::environment().keyEvents->addLocalMonitor(
        platform::KeyEventType::keyDown, [weak = weak_from_this()](const platform::KeyEvent& event) {
            auto monitor = weak.lock();
            return monitor ? monitor->handleKeyDown(event) : std::optional(event);
        });
}

void TextSizeShortcutMonitor::stop() { eventMonitor_.cancel(); }

std::optional<platform::KeyEvent> TextSizeShortcutMonitor::handleKeyDown(const platform::KeyEvent& event)
{
    const auto shortcut = resolveTextSizeShortcut(event.charactersIgnoringModifiers, event.modifiers);
    if (!shortcut || isComposingText())
        return event;
    handle(*shortcut);
    return std::nullopt;
}

bool TextSizeShortcutMonitor::handle(TextSizeShortcut shortcut)
{
    const auto current = functions_.currentSettings();
    if (!current)
        queueUntilSettingsLoad(shortcut);
    else
        apply(shortcut, *current);
    return true;
}

void TextSizeShortcutMonitor::apply(TextSizeShortcut shortcut, const AppearanceSettings& current)
{
    if (functions_.applyToUnsavedDraft(shortcut))
        return;
    const auto scale = textScaleAfter(shortcut, unsavedScale_.value_or(current.textScale));
    if (!scale)
        return;
    auto changed = current;
    changed.textScale = *scale;
    functions_.applySettings(changed);
    unsavedScale_ = *scale;
    scheduleSave();
}

void TextSizeShortcutMonitor::startTask(std::string name, boost::asio::awaitable<void> work,
                                        std::optional<runtime::TaskId>& handle)
{
    // Each task holds the monitor until it ends, also after stop().
    handle = tasks_.spawn(std::move(name), keepingAlive(shared_from_this(), std::move(work)));
}

void TextSizeShortcutMonitor::scheduleSave()
{
    if (pendingSave_)
        tasks_.cancel(*pendingSave_);
    startTask("text-size save", saveAfterDelay(++saveGeneration_), pendingSave_);
}

boost::asio::awaitable<void> TextSizeShortcutMonitor::saveAfterDelay(std::uint64_t generation)
{
    [[maybe_unused]] const bool elapsed = co_await runtime::sleepFor(saveDelay_);
    if (generation != saveGeneration_)
        co_return;
    pendingSave_.reset();
    auto settings = functions_.currentSettings();
    if (!settings)
        co_return;
    settings->textScale = unsavedScale_.value_or(settings->textScale);
    try {
        auto persisting = functions_.persistSettings(*settings);
        co_await std::move(persisting);
        // Unless a later key set another scale meanwhile.
        if (generation == saveGeneration_)
            unsavedScale_.reset();
    } catch (const std::exception&) {
        // The new scale stays in force; the next save writes it.
    }
}

void TextSizeShortcutMonitor::queueUntilSettingsLoad(TextSizeShortcut shortcut)
{
    queuedShortcuts_.push_back(shortcut);
    if (!pendingLoad_)
        startTask("text-size settings load", loadQueued(), pendingLoad_);
}

boost::asio::awaitable<void> TextSizeShortcutMonitor::loadQueued()
{
    auto loading = functions_.loadSettings();
    const auto loaded = co_await std::move(loading);
    auto taken = std::exchange(queuedShortcuts_, {});
    pendingLoad_.reset();
    if (!functions_.currentSettings() && loaded)
        functions_.applySettings(*loaded);
    if (!functions_.currentSettings())
        co_return;
    for (const auto shortcut : taken) {
        if (const auto current = functions_.currentSettings())
            apply(shortcut, *current);
        else
            queueUntilSettingsLoad(shortcut);
    }
}

boost::asio::awaitable<void> TextSizeShortcutMonitor::persistToBackend(APIClient& client, AppearanceSettings settings)
{
    std::function<void(AppearanceSettings&)> change = [scale = settings.textScale](AppearanceSettings& held) {
        held.textScale = scale;
    };
    auto writing = writeAppearanceSettings(client, std::move(change));
    const auto written = co_await std::move(writing);
    applyAppearanceSettings(written);
}

boost::asio::awaitable<std::optional<AppearanceSettings>> TextSizeShortcutMonitor::loadFromBackend(APIClient& client)
{
    std::optional<AppearanceSettings> settings;
    try {
        auto answer = co_await client.get("/settings/appearance");
        settings = json::decodeJSON<AppearanceSettingsResponse>(answer).settings;
    } catch (const std::exception&) {
    }
    co_return settings;
}

bool TextSizeShortcutMonitor::applyToSettingsDraft(AppearanceSettingsPane& pane, TextSizeShortcut shortcut)
{
    if (!pane.hasUnsavedAppearanceDraft())
        return false;
    if (const auto scale = textScaleAfter(shortcut, pane.draftSettings.textScale)) {
        pane.draftSettings.textScale = *scale;
        AestheticSystem::load(pane.draftSettings.userValues());
        if (const auto& page = pane.appearanceWebView())
            page->sendDraftTextScale(*scale);
    }
    return true;
}

} // namespace nuvlo
