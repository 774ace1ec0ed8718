// The program's one status item: its system item, its menu, and the icon drawn from three pieces
// of state (recording or hot keys on, voice activation, how far activity capture is engaged). Each
// icon update is announced, so pages that show the same icon can follow it.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace nuvlo::platform {
struct Image;
class Menu;
class StatusBar;
class StatusItem;
} // namespace nuvlo::platform

namespace nuvlo {

class StatusBarManager;

class StatusBarItem {
public:
    // Posted on every icon update, also when the name did not change, with {"iconName"}.
    static constexpr const char* iconDidChangeNotification = "NuvloStatusBarIconDidChange";

    explicit StatusBarItem(std::shared_ptr<platform::StatusBar> statusBarProvider);

    // The hot keys are on.
    bool isActiveState = false;
    // The dictation widget records.
    bool isRecordingState = false;
    // The owner, whose flags the icon shows; gone, it shows them all off.
    std::weak_ptr<const StatusBarManager> statusBarManager;
    // None before set-up and once the item has been taken off the status bar.
    std::shared_ptr<platform::StatusItem> statusItem;
    std::shared_ptr<platform::Menu> statusMenu;

    // Makes the system item once and draws its first icon.
    void setupStatusBar();
    // Announces the current icon's name, then draws it: the first image found under that name,
    // else a text ("🔴" while recording, else "N").
    void updateIconForCurrentState();
    // "StatusBarIcon_T<t>_M<m>_B<b>", each letter "R", "G", "Y" or "N".
    std::string currentIconResourceName() const;
    // Puts the image on the button in its own colours, 22 × 22 points.
    void configureAndSetIcon(const platform::Image& image);
    // The first image found under the icon's name: a compiled resource, then the bundle's and the
    // development layouts' files.
    static std::optional<platform::Image> findIcon(const std::string& name);

private:
    std::shared_ptr<platform::StatusBar> statusBarProvider_;
};

} // namespace nuvlo
