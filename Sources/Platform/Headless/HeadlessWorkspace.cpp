#include "Platform/Headless/HeadlessWorkspace.h"

#include <algorithm>
#include <iterator>

#include <boost/asio/post.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include "Platform/FileSystem.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

namespace {

// A file URL whose decoded path holds a NUL, which the system would open as a shorter name.
bool namesNoLocalFile(const std::string& url)
{
    const auto parsed = boost::urls::parse_uri(url);
    return parsed && parsed->scheme_id() == boost::urls::scheme::file && holdsNUL(parsed->path());
}

} // namespace

bool HeadlessWorkspace::openURL(const std::string& url)
{
    if (namesNoLocalFile(url))
        return false;
    if (accepts_ && !accepts_(url))
        return false;
    openedURLs_.push_back(url);
    return true;
}

bool HeadlessWorkspace::openFile(const std::filesystem::path& path)
{
    if (holdsNUL(path.native()))
        return false;
    if (accepts_ && !accepts_(path.string()))
        return false;
    openedFiles_.push_back(path);
    return true;
}

void HeadlessWorkspace::revealInFileViewer(const std::vector<std::filesystem::path>& paths)
{
    std::vector<std::filesystem::path> named;
    std::ranges::copy_if(paths, std::back_inserter(named), [](const auto& path) { return !holdsNUL(path.native()); });
    if (!named.empty())
        revealed_.push_back(std::move(named));
}

std::optional<std::filesystem::path> HeadlessWorkspace::urlForApplication(const std::string& bundleIdentifier) const
{
    std::lock_guard lock(runningMutex_);
    auto found = installed_.find(bundleIdentifier);
    return found == installed_.end() ? std::nullopt : std::optional(found->second);
}

void HeadlessWorkspace::openApplication(const std::filesystem::path& bundle, bool createsNewInstance,
                                        std::function<void(std::optional<std::string> error)> completion)
{
    applicationOpens_.push_back({bundle, createsNewInstance, std::move(completion)});
}

bool HeadlessWorkspace::isFilePackage(const std::filesystem::path& folder) const
{
    static const std::vector<std::string> packageExtensions{".app", ".bundle", ".framework", ".plugin", ".rtfd"};
    const auto extension = folder.extension().string();
    return std::ranges::find(packageExtensions, extension) != packageExtensions.end() ||
           std::ranges::find(packages_, folder) != packages_.end();
}

void HeadlessWorkspace::setInstalledApplication(const std::string& bundleIdentifier, std::filesystem::path path)
{
    std::lock_guard lock(runningMutex_);
    installed_[bundleIdentifier] = std::move(path);
}

std::optional<RunningApplication> HeadlessWorkspace::frontmostApplication() const
{
    std::lock_guard lock(runningMutex_);
    for (const auto& application : running_)
        if (application.isActive && !application.isTerminated)
            return application;
    return std::nullopt;
}

bool HeadlessWorkspace::bringToFront(int processIdentifier)
{
    RunningApplication activated;
    {
        std::lock_guard lock(runningMutex_);
        RunningApplication* target = nullptr;
        for (auto& application : running_)
            if (application.processIdentifier == processIdentifier && !application.isTerminated)
                target = &application;
        if (!target)
            return false;
        for (auto& application : running_)
            application.isActive = false;
        target->isActive = true;
        activated = *target;
    }
    activations_.send(activated);
    return true;
}

bool HeadlessWorkspace::activateApplication(int processIdentifier)
{
    if (!activationSucceeds_)
        return false;
    const auto applications = runningApplications();
    const bool running = std::any_of(applications.begin(), applications.end(), [processIdentifier](const auto& application) {
        return application.processIdentifier == processIdentifier && !application.isTerminated;
    });
    if (!running)
        return false;
    if (!activationDelay_)
        return true;
    // The system activates later; the announcement follows on the main executor.
    auto activate = [weak = weak_from_this(), processIdentifier](boost::system::error_code error) {
        auto self = weak.lock();
        if (!error && self)
            self->bringToFront(processIdentifier);
    };
    auto& runtime = runtime::Runtime::current();
    if (*activationDelay_ == runtime::Duration::zero()) {
        boost::asio::post(runtime.mainExecutor(), [activate] { activate({}); });
        return true;
    }
    auto& clock = runtime.clock();
    clock.asyncWaitUntil(runtime::deadlineAfter(clock.now(), *activationDelay_), runtime.mainExecutor(), std::move(activate));
    return true;
}

runtime::Subscription HeadlessWorkspace::observeActivations(std::function<void(const RunningApplication&)> handler)
{
    return activations_.subscribe(std::move(handler));
}

std::vector<RunningApplication> HeadlessWorkspace::runningApplications() const
{
    std::lock_guard lock(runningMutex_);
    return running_;
}

void HeadlessWorkspace::setRunningApplications(std::vector<RunningApplication> applications)
{
    {
        std::lock_guard lock(runningMutex_);
        running_ = std::move(applications);
    }
    runningChanges_.send(runningApplications());
}

runtime::Subscription HeadlessWorkspace::observeRunningApplications(
    std::function<void(const std::vector<RunningApplication>&)> handler)
{
    handler(runningApplications());
    return runningChanges_.subscribe(std::move(handler));
}

} // namespace nuvlo::platform::headless
