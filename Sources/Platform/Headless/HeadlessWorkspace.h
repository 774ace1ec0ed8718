// The workspace in memory. Tests play the system: they list running applications, bring one to
// the front, decide whether URLs are accepted, and read what the program asked to open or reveal.
#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Workspace.h"

namespace nuvlo::platform::headless {

class HeadlessWorkspace final : public Workspace, public std::enable_shared_from_this<HeadlessWorkspace> {
public:
    bool openURL(const std::string& url) override;
    bool openFile(const std::filesystem::path& path) override;
    void revealInFileViewer(const std::vector<std::filesystem::path>& paths) override;
    std::optional<std::filesystem::path> urlForApplication(const std::string& bundleIdentifier) const override;
    // Folders named with a package extension ("app", "bundle", "framework", "plugin", "rtfd"), and
    // those marked as packages.
    bool isFilePackage(const std::filesystem::path& folder) const override;
    // Kept until the test completes it.
    void openApplication(const std::filesystem::path& bundle, bool createsNewInstance,
                         std::function<void(std::optional<std::string> error)> completion) override;
    std::optional<RunningApplication> frontmostApplication() const override;
    // Callable from any thread.
    std::vector<RunningApplication> runningApplications() const override;
    bool activateApplication(int processIdentifier) override;
    runtime::Subscription observeRunningApplications(
        std::function<void(const std::vector<RunningApplication>&)> handler) override;
    runtime::Subscription observeActivations(std::function<void(const RunningApplication&)> handler) override;

    // Decides which URLs and files an application accepts; all by default.
    void setOpenPolicy(std::function<bool(const std::string& urlOrPath)> accepts) { accepts_ = std::move(accepts); }
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    const std::vector<std::filesystem::path>& openedFiles() const { return openedFiles_; }
    const std::vector<std::vector<std::filesystem::path>>& revealed() const { return revealed_; }
    struct ApplicationOpen {
        std::filesystem::path bundle;
        bool createsNewInstance = false;
        std::function<void(std::optional<std::string>)> completion;
    };
    // Every application launch asked for, oldest first.
    std::vector<ApplicationOpen>& applicationOpens() { return applicationOpens_; }

    // Applications launch or quit: observers get the new list.
    void setRunningApplications(std::vector<RunningApplication> applications);
    void markFilePackage(std::filesystem::path folder) { packages_.push_back(std::move(folder)); }
    void setInstalledApplication(const std::string& bundleIdentifier, std::filesystem::path path);
    // The system makes this application frontmost now and announces it. False when it is not running.
    bool bringToFront(int processIdentifier);
    // Whether activation requests of the program go through; they do by default.
    void setActivationRequestsSucceed(bool succeed) { activationSucceeds_ = succeed; }
    // When an accepted activation brings the application to the front: after `delay` on the
    // runtime's clock (by default on the main executor's next turn), or never for none.
    void setActivationDelay(std::optional<runtime::Duration> delay) { activationDelay_ = delay; }

private:
    std::function<bool(const std::string&)> accepts_;
    std::vector<std::string> openedURLs_;
    std::vector<std::filesystem::path> openedFiles_;
    std::vector<std::vector<std::filesystem::path>> revealed_;
    std::vector<std::filesystem::path> packages_;
    std::vector<ApplicationOpen> applicationOpens_;
    mutable std::mutex runningMutex_; // the running and installed applications are read from any thread
    std::vector<RunningApplication> running_;
    std::map<std::string, std::filesystem::path> installed_;
    runtime::EventSubject<RunningApplication> activations_;
    runtime::EventSubject<std::vector<RunningApplication>> runningChanges_;
    bool activationSucceeds_ = true;
    std::optional<runtime::Duration> activationDelay_ = runtime::Duration::zero();
};

} // namespace nuvlo::platform::headless
