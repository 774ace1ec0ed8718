#include "Settings/Meetings/MeetingDetectionSettingsViewModel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>

#include <boost/algorithm/string/join.hpp>
#include <fmt/format.h>

#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Services/AudioProcessing/AudioAppNameResolver.h"
#include "Services/MeetingDetection/EventKitCalendarProvider.h"
#include "Services/MeetingDetection/MeetingDetectionAPI.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/Transcription/MeetingDetectionStatusItem.h"
#include "Support/Installed.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using audio::AudioAppNameResolver;

std::vector<std::string> uniqueInOrder(std::vector<std::string> identifiers)
{
    std::set<std::string> seen;
    std::erase_if(identifiers, [&seen](const std::string& identifier) { return !seen.insert(identifier).second; });
    return identifiers;
}

// A double as its default text: an integral value keeps one decimal ("10.0").
std::string decimalText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e16)
        return fmt::format("{:.1f}", value);
    return fmt::format("{}", value);
}

double heldTo(double value, double lowest, double highest)
{
    if (value <= lowest)
        return lowest;
    return value > highest ? highest : value;
}

bool canAskCalendarAccess()
{
    return platform::environment().processInfo->operatingSystemVersion() >= platform::OperatingSystemVersion{14, 0, 0};
}

} // namespace

MeetingDetectionSettingsViewModel::MeetingDetectionSettingsViewModel(APIClient& client)
    : FeatureSwitchSettings(client, "Meeting/Call Detection")
    , recordOrder_(client.settingsCaches().orders.of(meetingDetectionSettingsPath))
{
}

std::vector<std::string> MeetingDetectionSettingsViewModel::excludedAppNames() const
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= excludedAppNamesText.size()) {
        auto end = excludedAppNamesText.find('\n', start);
        if (end == std::string::npos)
            end = excludedAppNamesText.size();
        std::string name(trimmingWhiteSpace(std::string_view(excludedAppNamesText).substr(start, end - start)));
        if (!name.empty())
            names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

boost::asio::awaitable<bool> MeetingDetectionSettingsViewModel::load()
{
    auto& log = DevLogger::shared();
    log.info("Loading Meeting/Call Detection settings", logContext);
    isLoading = true;
    std::exception_ptr failure;
    try {
        std::function<boost::asio::awaitable<MeetingDetectionSettingsData>()> read = [this] {
            return getMeetingDetectionSettings(client_);
        };
        auto reading = recordOrder_.load(std::move(read));
        const auto record = co_await std::move(reading);
        apply(record);
        log.info(fmt::format("Loaded Meeting/Call Detection settings: enabled={}, mode={}, poll={}", enabled, mode,
                             decimalText(pollSeconds)),
                 logContext);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        statusMessage = "Error loading Meeting/Call Detection settings: " + runtime::describeFailure(failure, "Unknown error");
        log.error(*statusMessage, logContext);
    }
    isLoading = false;
    co_return !failure;
}

void MeetingDetectionSettingsViewModel::apply(const MeetingDetectionSettingsData& record)
{
    settings = record;
    enabled = record.enabled;
    mode = record.mode;
    pollSeconds = record.pollSeconds;
    std::vector<std::string> identifiers;
    for (const auto& identifier : record.excludedBundleIds)
        identifiers.push_back(AudioAppNameResolver::parentBundleID(identifier));
    excludedBundleIds = uniqueInOrder(std::move(identifiers));
    excludedAppNamesText = boost::algorithm::join(record.excludedAppNames, "\n");
    cooldownMinutes = record.cooldownMinutes;
    useCalendarEnrichment = record.useCalendarEnrichment;
    requireCalendarMatch = record.requireCalendarMatch;
    autoEnd = record.autoEnd;
    inactivityTimeoutMinutes = record.inactivityTimeoutMinutes;
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::update(MeetingDetectionSettingsUpdate change,
                                                                       std::string successMessage,
                                                                       std::string failureMessage,
                                                                       std::function<void()> revert)
{
    auto& log = DevLogger::shared();
    // Saying nothing here would let the pane report a change that was never sent.
    if (isLoading) {
        statusMessage = failureMessage + ": Meeting/Call Detection settings are still loading.";
        log.error(*statusMessage, logContext);
        co_return;
    }
    isSaving = true;
    std::exception_ptr failure;
    try {
        const auto underWay = recordOrder_.beginChange();
        auto writing = updateMeetingDetectionSettings(client_, std::move(change));
        const auto record = co_await std::move(writing);
        apply(record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (revert)
            revert();
        else if (settings)
            apply(*settings);
        statusMessage = failureMessage + ": " + runtime::describeFailure(failure, "Unknown error");
        log.error(*statusMessage, logContext);
    } else {
        statusMessage = successMessage;
        log.info(successMessage, logContext);
        if (const auto statusItem = Installed<MeetingDetectionStatusItem>::get()) {
            auto refreshing = statusItem->refreshMeetingDetectionState();
            co_await std::move(refreshing);
        }
    }
    isSaving = false;
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updateEnabled(bool value)
{
    const bool restored = settings ? settings->enabled : !value;
    MeetingDetectionSettingsUpdate change;
    change.enabled = value;
    auto updating = update(std::move(change),
                           value ? "Meeting/Call Detection enabled." : "Meeting/Call Detection disabled.",
                           "Error updating Meeting/Call Detection enabled state", [this, restored] { enabled = restored; });
    co_await std::move(updating);
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updateMode(std::string value)
{
    MeetingDetectionSettingsUpdate change;
    change.mode = std::move(value);
    auto updating = update(std::move(change), "Meeting/Call Detection mode updated.", "Error updating Meeting/Call Detection mode");
    co_await std::move(updating);
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updatePollSeconds(double value)
{
    pollSeconds = heldTo(value, 1, 600);
    MeetingDetectionSettingsUpdate change;
    change.pollSeconds = pollSeconds;
    auto updating = update(std::move(change), "Meeting/Call Detection poll interval updated.",
                           "Error updating Meeting/Call Detection poll interval");
    co_await std::move(updating);
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updateCooldownMinutes(double value)
{
    MeetingDetectionSettingsUpdate change;
    change.cooldownMinutes = value;
    auto updating = update(std::move(change), "Meeting/Call Detection cooldown updated.",
                           "Error updating Meeting/Call Detection cooldown");
    co_await std::move(updating);
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updateInactivityTimeout(double value)
{
    inactivityTimeoutMinutes = heldTo(value, 0, 600);
    MeetingDetectionSettingsUpdate change;
    change.inactivityTimeoutMinutes = inactivityTimeoutMinutes;
    auto updating = update(std::move(change), "Inactivity timeout updated.", "Error updating inactivity timeout");
    co_await std::move(updating);
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::askCalendarAccessFor(bool value)
{
    if (!value || !canAskCalendarAccess())
        co_return;
    auto asking = EventKitCalendarProvider::shared()->requestAccess();
    co_await std::move(asking);
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updateCalendarSwitch(
    std::optional<bool> MeetingDetectionSettingsUpdate::*field, bool value, std::string successMessage,
    std::string failureMessage)
{
    auto asking = askCalendarAccessFor(value);
    co_await std::move(asking);
    MeetingDetectionSettingsUpdate change;
    change.*field = value;
    auto updating = update(std::move(change), std::move(successMessage), std::move(failureMessage));
    co_await std::move(updating);
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updateUseCalendarEnrichment(bool value)
{
    return updateCalendarSwitch(&MeetingDetectionSettingsUpdate::useCalendarEnrichment, value, "Calendar enrichment updated.",
                                "Error updating calendar enrichment");
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updateRequireCalendarMatch(bool value)
{
    return updateCalendarSwitch(&MeetingDetectionSettingsUpdate::requireCalendarMatch, value,
                                "Calendar match requirement updated.", "Error updating calendar match requirement");
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updateAutoEnd(bool value)
{
    MeetingDetectionSettingsUpdate change;
    change.autoEnd = value;
    auto updating = update(std::move(change), "Auto-end updated.", "Error updating auto-end");
    co_await std::move(updating);
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updateExcludedAppNames(std::vector<std::string> names)
{
    excludedAppNamesText = boost::algorithm::join(names, "\n");
    MeetingDetectionSettingsUpdate change;
    change.excludedAppNames = excludedAppNames();
    auto updating = update(std::move(change), "Meeting/Call Detection exclusions updated.",
                           "Error updating Meeting/Call Detection exclusions");
    co_await std::move(updating);
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::updateExcludedBundleIds(std::vector<std::string> identifiers)
{
    std::vector<std::string> normalised;
    for (const auto& identifier : identifiers) {
        auto parent = AudioAppNameResolver::parentBundleID(std::string(trimmingWhiteSpace(identifier)));
        if (!parent.empty())
            normalised.push_back(std::move(parent));
    }
    MeetingDetectionSettingsUpdate change;
    change.excludedBundleIds = uniqueInOrder(std::move(normalised));
    auto updating = update(std::move(change), "Excluded bundle IDs updated.", "Error updating excluded bundle IDs");
    co_await std::move(updating);
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::addExcludedBundleId(std::string identifier)
{
    auto parent = AudioAppNameResolver::parentBundleID(std::move(identifier));
    if (parent.empty() || std::find(excludedBundleIds.begin(), excludedBundleIds.end(), parent) != excludedBundleIds.end())
        co_return;
    auto identifiers = excludedBundleIds;
    identifiers.push_back(std::move(parent));
    auto updating = updateExcludedBundleIds(std::move(identifiers));
    co_await std::move(updating);
    selectedExclusionBundleId.reset();
}

boost::asio::awaitable<void> MeetingDetectionSettingsViewModel::removeExcludedBundleId(std::string identifier)
{
    const auto parent = AudioAppNameResolver::parentBundleID(std::move(identifier));
    auto identifiers = excludedBundleIds;
    std::erase(identifiers, parent);
    auto updating = updateExcludedBundleIds(std::move(identifiers));
    co_await std::move(updating);
}

} // namespace nuvlo
