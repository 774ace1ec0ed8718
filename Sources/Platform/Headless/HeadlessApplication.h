// The headless application: the main io_context of the current runtime is its event loop, and
// SIGINT and SIGTERM become terminate requests. Tests call launch() instead of run() and drive
// the main executor themselves; they act as the system with becomeActive(), resignActive() and setHidden().
#pragma once

#include <map>
#include <memory>
#include <utility>

#include "Platform/Application.h"
#include "Platform/Runtime/EventSubject.h"

namespace nuvlo::platform::headless {

class HeadlessApplication final : public Application, public std::enable_shared_from_this<HeadlessApplication> {
public:
    HeadlessApplication();
    ~HeadlessApplication() override;

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) override;
    std::shared_ptr<ApplicationDelegate> delegate() const override { return delegate_; }
    void run() override;
    void terminate() override;
    bool isTerminated() const override { return terminated_; }

    void setActivationPolicy(ActivationPolicy policy) override { policy_ = policy; }
    ActivationPolicy activationPolicy() const override { return policy_; }
    void activate(bool ignoringOtherApps) override;
    bool isActive() const override { return active_; }
    bool isHidden() const override { return hidden_; }
    runtime::Subscription observeHidden(std::function<void(bool)> handler) override;
    void setMainMenu(std::shared_ptr<Menu> menu) override { mainMenu_ = std::move(menu); }
    std::shared_ptr<Menu> mainMenu() const override { return mainMenu_; }
    bool setIconImage(const std::filesystem::path& image) override;
    std::optional<std::string> iconTIFFRepresentation() const override { return iconTIFF_; }
    void setAppleEventHandler(const std::string& eventClass, const std::string& eventID,
                              AppleEventHandler handler) override;
    void removeAppleEventHandler(const std::string& eventClass, const std::string& eventID) override;

    // Listens for SIGINT and SIGTERM and posts the delegate's launch hook to the main executor.
    // run() does this and then runs the loop.
    void launch();
    bool isLaunched() const { return launched_; }

    // The system makes the application active (a click on its window or Dock icon) or another one.
    void becomeActive();
    void resignActive() { active_ = false; }
    void setHidden(bool hidden);
    // The last icon image that loaded; empty when none did.
    const std::filesystem::path& iconImage() const { return iconImage_; }
    // What iconTIFFRepresentation() hands out; none at first.
    void setIconTIFFRepresentation(std::optional<std::string> bytes) { iconTIFF_ = std::move(bytes); }
    void beep() override { ++beeps_; }
    int beepCount() const { return beeps_; }
    bool lastActivationIgnoredOtherApps() const { return ignoredOtherApps_; }
    // The system sends an Apple event; false when no handler took it.
    bool receiveAppleEvent(const AppleEvent& event);
    bool hasAppleEventHandler(const std::string& eventClass, const std::string& eventID) const;

private:
    struct Signals;

    void listenForSignals();

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::unique_ptr<Signals> signals_;
    std::shared_ptr<Menu> mainMenu_;
    std::filesystem::path iconImage_;
    std::optional<std::string> iconTIFF_;
    std::map<std::pair<std::string, std::string>, AppleEventHandler> appleEventHandlers_;
    runtime::EventSubject<bool> hiddenChanges_;
    ActivationPolicy policy_ = ActivationPolicy::prohibited;
    int beeps_ = 0;
    bool launched_ = false;
    bool runningLoop_ = false;
    bool terminating_ = false;
    bool terminated_ = false;
    bool active_ = false;
    bool hidden_ = false;
    bool ignoredOtherApps_ = false;
};

} // namespace nuvlo::platform::headless
