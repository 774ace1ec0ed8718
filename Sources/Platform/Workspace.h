// The workspace: opening URLs and files in other applications, revealing files in the file
// viewer, and the running applications with the frontmost one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Application.h"
#include "Platform/Image.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {

struct RunningApplication {
    int processIdentifier = 0;
    std::optional<std::string> bundleIdentifier{};
    std::optional<std::string> localizedName{};
    std::optional<std::filesystem::path> bundlePath{};
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool isActive = false;
    bool isTerminated = false;
    // The application's own icon, when it shows one.
    std::optional<Image> icon{};
    bool operator==(const RunningApplication&) const = default;
    // One process of one bundle. The identifier of a process that quit goes to later processes,
    // so the identifier alone may name another application.
    bool isSameApplication(const RunningApplication& other) const;
};

class Workspace {
public:
    virtual ~Workspace() = default;

    // A path holding a NUL names nothing (see holdsNUL in FileSystem.h): opening it, or a "file"
    // URL whose decoded path holds one, fails, and revealing leaves it out.
    // True when an application accepted the URL.
    virtual bool openURL(const std::string& url) = 0;
    virtual bool openFile(const std::filesystem::path& path) = 0;
    virtual void revealInFileViewer(const std::vector<std::filesystem::path>& paths) = 0;
    virtual std::optional<std::filesystem::path> urlForApplication(const std::string& bundleIdentifier) const = 0;
    // Whether the folder is a file package (an application or another bundle shown as one file).
    virtual bool isFilePackage(const std::filesystem::path& folder) const = 0;
    // Launches the application bundle at `bundle`, a new instance of it even when one runs when
    // `createsNewInstance`; `completion` runs once on any thread with the failure, or none.
    virtual void openApplication(const std::filesystem::path& bundle, bool createsNewInstance,
                                 std::function<void(std::optional<std::string> error)> completion) = 0;

    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    // In the order the system lists them.
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    // Asks the application to come to the front; true when the request was accepted. The
    // activation itself is announced later through observeActivations.
    virtual bool activateApplication(int processIdentifier) = 0;
    // `application` as the running list shows it now, while that same application runs: none once
    // it has terminated, also when its identifier went to another.
    std::optional<RunningApplication> runningInstance(const RunningApplication& application) const;
    // Whether that same application is in front.
    bool isFrontmost(const RunningApplication& application) const;
    // Called on the main thread with the current running applications at once, then with every
    // new list when applications launch or quit.
    [[nodiscard]] virtual runtime::Subscription observeRunningApplications(
        std::function<void(const std::vector<RunningApplication>&)> handler) = 0;
    // Called on the main thread each time an application becomes frontmost.
    [[nodiscard]] virtual runtime::Subscription observeActivations(
        std::function<void(const RunningApplication&)> handler) = 0;
};

} // namespace nuvlo::platform
