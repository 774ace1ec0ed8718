#include "Services/MeetingDetection/CoreAudioMeetingActivityProbe.h"

#include "Platform/Bundle.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/RunOn.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/ScreenCapture.h"
#include "Platform/Workspace.h"
#include "Services/AudioProcessing/AudioAppNameResolver.h"
#include "Services/AudioProcessing/AudioObjectProperties.h"
#include "Services/AudioProcessing/TextError.h"
#include "Services/MeetingDetection/MeetingWindowTitleCleaner.h"

namespace nuvlo {

namespace {

using namespace platform::audio;

std::set<std::string> exclusionSet(const std::vector<std::string>& excludedBundleIDs)
{
    std::set<std::string> excluded(excludedBundleIDs.begin(), excludedBundleIDs.end());
    const auto& always = CoreAudioMeetingActivityProbe::alwaysExcludedBundleIDs();
    excluded.insert(always.begin(), always.end());
    if (auto own = platform::environment().mainBundle->bundleIdentifier())
        excluded.insert(audio::AudioAppNameResolver::parentBundleID(*own));
    return excluded;
}

// Exactly 1 counts as running; an unreadable flag does not.
bool isRunning(AudioObjectID process, FourCharCode selector)
{
    try {
        return audio::read<std::uint32_t>(process, audio::globalAddress(selector), 0) == 1;
    } catch (const audio::TextError&) {
        return false;
    }
}

std::int32_t processIdentifier(AudioObjectID process)
{
    try {
        return audio::read<std::int32_t>(process, audio::globalAddress(kAudioProcessPropertyPID), -1);
    } catch (const audio::TextError&) {
        return -1;
    }
}

std::optional<std::string> bundleIdentifier(AudioObjectID process, std::int32_t pid)
{
    if (auto identifier = audio::readProcessBundleID(process))
        return identifier;
    if (pid < 0)
        return std::nullopt;
    for (const auto& application : platform::environment().workspace->runningApplications())
        if (application.processIdentifier == pid && application.bundleIdentifier && !application.bundleIdentifier->empty())
            return application.bundleIdentifier;
    return std::nullopt;
}

// The system's audio calls block, so they run off the main thread.
boost::asio::awaitable<std::vector<DetectedMeetingApp>> readActiveApps(std::set<std::string> excluded)
{
    co_return CoreAudioMeetingActivityProbe::activeApps(excluded);
}

std::vector<AudioObjectID> processList()
{
    try {
        return audio::readProcessList(kAudioObjectSystemObject);
    } catch (const audio::TextError&) {
        return {};
    }
}

} // namespace

const std::set<std::string>& CoreAudioMeetingActivityProbe::alwaysExcludedBundleIDs()
{
    static const std::set<std::string> identifiers{"com.apple.systempreferences"};
    return identifiers;
}

CoreAudioMeetingActivityProbe::CoreAudioMeetingActivityProbe(std::shared_ptr<MeetingCalendarProviding> calendarProvider)
    : calendarProvider_(std::move(calendarProvider))
{
}

boost::asio::awaitable<MeetingProbeResult> CoreAudioMeetingActivityProbe::probe(std::vector<std::string> excludedBundleIDs)
{
    MeetingProbeResult result;
    auto reading = readActiveApps(exclusionSet(excludedBundleIDs));
    auto background = runtime::Runtime::current().backgroundExecutor();
    auto running = runtime::runOn(background, std::move(reading));
    result.activeMeetingApps = co_await std::move(running);
    if (calendarProvider_) {
        auto event = co_await calendarProvider_->currentEvent();
        result.currentCalendarEvent = std::move(event);
    }
    co_return result;
}

std::vector<DetectedMeetingApp> CoreAudioMeetingActivityProbe::activeApps(const std::set<std::string>& excluded)
{
    std::vector<DetectedMeetingApp> apps;
    for (const auto process : processList()) {
        const auto pid = processIdentifier(process);
        const auto identifier = bundleIdentifier(process, pid);
        if (!identifier)
            continue;
        auto application = audio::AudioAppNameResolver::parentBundleID(*identifier);
        if (excluded.contains(application) || !isRunning(process, kAudioProcessPropertyIsRunningInput)
            || !isRunning(process, kAudioProcessPropertyIsRunningOutput))
            continue;
        auto name = audio::AudioAppNameResolver::displayName(application, std::nullopt, pid);
        auto title = MeetingWindowTitleCleaner::cleanedTitle(onScreenWindowTitle(pid), name);
        apps.push_back({std::move(name), std::move(application), pid, std::move(title)});
    }
    return apps;
}

std::optional<std::string> CoreAudioMeetingActivityProbe::onScreenWindowTitle(std::int32_t pid)
{
    for (const auto& window : platform::environment().screenCapture->onScreenWindows())
        if (window.ownerPID == pid && window.name && !window.name->empty())
            return window.name;
    return std::nullopt;
}

} // namespace nuvlo
