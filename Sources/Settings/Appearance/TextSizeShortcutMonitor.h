// The application's text-size keys: a change takes effect at once in every window and is written
// to the backend once the keys have been quiet for the save delay. While the settings window
// holds an unsaved appearance draft, the keys change the draft instead, and nothing is saved.
// Keys pressed before any settings are known wait for one load. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/AppearanceSettings.h"
#include "Platform/KeyEvents.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Settings/Appearance/TextSizeShortcut.h"

namespace nuvlo {

class APIClient;
class AppearanceSettingsPane;
class SettingsShellWindowController;

class TextSizeShortcutMonitor : public std::enable_shared_from_this<TextSizeShortcutMonitor> {
public:
    struct Functions {
        // The settings in force now; never fetches.
        std::function<std::optional<AppearanceSettings>()> currentSettings;
        // Makes a changed record the one in force.
        std::function<void(const AppearanceSettings&)> applySettings;
        // Writes a record to the backend; may fail.
        std::function<boost::asio::awaitable<void>(AppearanceSettings)> persistSettings;
        // Offers the shortcut to an unsaved draft; true when the draft took it.
        std::function<bool(TextSizeShortcut)> applyToUnsavedDraft;
        // Fetches the record when none is in force.
        std::function<boost::asio::awaitable<std::optional<AppearanceSettings>>()> loadSettings;

        // Over `client`'s appearance cache and the settings window `shell` gives.
        static Functions over(APIClient& client, std::function<SettingsShellWindowController&()> shell);
        // Over the shared client and the shared settings window.
        static Functions defaults();
    };

    static constexpr runtime::Duration defaultSaveDelay = std::chrono::milliseconds(300);

    static std::shared_ptr<TextSizeShortcutMonitor> make(Functions functions = Functions::defaults(),
                                                         runtime::Duration saveDelay = defaultSaveDelay);

    // Installs the key monitor once.
    void start();
    void stop();
    bool isStarted() const { return eventMonitor_.isActive(); }

    // Writes the record's text scale over the appearance the backend holds (nothing else of it,
    // so a change another writer made meanwhile stays) and makes the result the one in force;
    // fails when the read or the write does.
    static boost::asio::awaitable<void> persistToBackend(APIClient& client, AppearanceSettings settings);
    // GET "/settings/appearance"; nothing when it fails or does not decode.
    static boost::asio::awaitable<std::optional<AppearanceSettings>> loadFromBackend(APIClient& client);
    // The draft takes the shortcut when one is unsaved: its scale steps, the program previews it
    // and the page hears "draftTextScale". False without an unsaved draft.
    static bool applyToSettingsDraft(AppearanceSettingsPane& pane, TextSizeShortcut shortcut);

    // True: the shortcut was taken (whether or not the scale changed).
    bool handle(TextSizeShortcut shortcut);

private:
    TextSizeShortcutMonitor(Functions functions, runtime::Duration saveDelay);

    std::optional<platform::KeyEvent> handleKeyDown(const platform::KeyEvent& event);
    // With settings in force: the draft first, then the stepped scale and a rescheduled save.
    void apply(TextSizeShortcut shortcut, const AppearanceSettings& current);
    void queueUntilSettingsLoad(TextSizeShortcut shortcut);
    void scheduleSave();
    boost::asio::awaitable<void> saveAfterDelay(std::uint64_t generation);
    boost::asio::awaitable<void> loadQueued();
    void startTask(std::string name, boost::asio::awaitable<void> work, std::optional<runtime::TaskId>& handle);

    runtime::Subscription eventMonitor_;
    std::optional<runtime::TaskId> pendingSave_;
    // Moves with each scheduled save; a save whose number is no longer current does nothing.
    std::uint64_t saveGeneration_ = 0;
    // The scale the keys set that no save has written yet. Another pane's write may replace the
    // record in force before the save; the keys step on from this scale and the save writes it.
    std::optional<double> unsavedScale_;
    Functions functions_;
    runtime::Duration saveDelay_;
    std::vector<TextSizeShortcut> queuedShortcuts_;
    std::optional<runtime::TaskId> pendingLoad_;
    runtime::TaskScope tasks_{"TextSizeShortcutMonitor"};
};

} // namespace nuvlo
