#include "Settings/Meetings/MeetingDetectionSettingsPayloadBuilder.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include "Platform/Bundle.h"
#include "Platform/FileInformation.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Workspace.h"
#include "Services/AudioProcessing/AudioAppNameResolver.h"
#include "Settings/Meetings/MeetingDetectionSettingsViewModel.h"
#include "Support/IconDataURL.h"
#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo::MeetingDetectionSettingsPayloadBuilder {

namespace {

using audio::AudioAppNameResolver;
namespace fs = std::filesystem;

struct AppEntry {
    std::string bundleId;
    std::string name;
    std::optional<std::string> iconDataUrl;
};

struct InstalledApp {
    std::string bundleId;
    std::string name;
    fs::path url;
};

constexpr int iconPoints = 24;
constexpr std::size_t searchLimit = 20;

// Kept for the life of the process: an application's icon is converted once.
std::optional<std::string> appIconDataUrl(const std::string& bundleId, const std::optional<platform::Image>& icon)
{
    static auto* const cache = new std::map<std::string, std::string>();
    if (const auto cached = cache->find(bundleId); cached != cache->end())
        return cached->second;
    if (!icon)
        return std::nullopt;
    auto url = pngDataURL(*icon, iconPoints);
    if (url)
        cache->emplace(bundleId, *url);
    return url;
}

std::optional<platform::Image> fileIcon(const std::optional<fs::path>& location)
{
    if (!location)
        return std::nullopt;
    return platform::environment().fileInformation->icon(*location).image;
}

// The names as the file browser orders them: without regard to case, digits by their value.
const icu::Collator* nameCollator()
{
    static const icu::Collator* const collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getDefault(), status));
        if (U_FAILURE(status))
            return static_cast<icu::Collator*>(nullptr);
        made->setStrength(icu::Collator::SECONDARY);
        made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        return made.release();
    }();
    return collator;
}

bool nameBefore(const AppEntry& left, const AppEntry& right)
{
    const auto* collator = nameCollator();
    if (!collator)
        return left.name < right.name;
    UErrorCode status = U_ZERO_ERROR;
    return collator->compare(icu::UnicodeString::fromUTF8(left.name), icu::UnicodeString::fromUTF8(right.name), status)
           == UCOL_LESS;
}

boost::json::array serializeAppEntries(std::vector<AppEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(), nameBefore);
    boost::json::array wire;
    for (auto& entry : entries) {
        boost::json::object object{{"bundleId", std::move(entry.bundleId)}, {"name", std::move(entry.name)}};
        object["iconDataUrl"] = entry.iconDataUrl ? boost::json::value(*entry.iconDataUrl) : boost::json::value(nullptr);
        wire.push_back(std::move(object));
    }
    return wire;
}

struct RunningEntry {
    std::string bundleId;
    std::string name;
    const platform::RunningApplication* application;
};

// Applications in the Dock with an identifier, each parent application once.
std::vector<RunningEntry> runningEntries(const std::vector<platform::RunningApplication>& applications)
{
    std::vector<RunningEntry> entries;
    std::set<std::string> seen;
    for (const auto& application : applications) {
        if (application.activationPolicy != platform::ActivationPolicy::regular || !application.bundleIdentifier)
            continue;
        auto bundleId = AudioAppNameResolver::parentBundleID(*application.bundleIdentifier);
        if (!seen.insert(bundleId).second)
            continue;
        auto name = application.localizedName ? *application.localizedName
                                              : AudioAppNameResolver::displayName(bundleId, std::nullopt, -1);
        entries.push_back({std::move(bundleId), std::move(name), &application});
    }
    return entries;
}

std::optional<std::string> infoText(const boost::json::object& info, std::string_view key)
{
    const auto* value = info.if_contains(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string(value->get_string());
}

std::vector<InstalledApp> scanInstalledApplications()
{
    auto& environment = platform::environment();
    const std::array<fs::path, 4> folders{"/Applications", "/System/Applications", "/System/Applications/Utilities",
                                          environment.processInfo->homeDirectory() / "Applications"};
    std::vector<InstalledApp> found;
    for (const auto& folder : folders) {
        auto listing = environment.fileSystem->contentsOfDirectory(folder);
        if (!listing)
            continue;
        for (const auto& entry : listing.value()) {
            if (lowercased(entry.extension().string()) != ".app")
                continue;
            const auto info = environment.fileInformation->bundleInfo(entry);
            const auto identifier = info ? infoText(*info, "CFBundleIdentifier") : std::nullopt;
            if (!identifier)
                continue;
            auto name = infoText(*info, "CFBundleDisplayName");
            if (!name)
                name = infoText(*info, "CFBundleName");
            found.push_back({*identifier, name.value_or(entry.stem().string()), entry});
        }
    }
    return found;
}

bool matches(const std::string& needle, const std::string& name, const std::string& bundleId)
{
    return lowercased(name).find(needle) != std::string::npos || lowercased(bundleId).find(needle) != std::string::npos;
}

} // namespace

std::vector<std::string> requiredBundleIds()
{
    const auto own = platform::environment().mainBundle->bundleIdentifier();
    return {own ? AudioAppNameResolver::parentBundleID(*own) : std::string("com.halvorne.nuvlo")};
}

boost::json::object makeSettingsPayload(const MeetingDetectionSettingsViewModel& model)
{
    boost::json::array bundleIds(model.excludedBundleIds.begin(), model.excludedBundleIds.end());
    const auto names = model.excludedAppNames();
    return {{"enabled", model.enabled},
            {"mode", model.mode},
            {"pollSeconds", model.pollSeconds},
            {"excludedBundleIds", std::move(bundleIds)},
            {"excludedAppNames", boost::json::array(names.begin(), names.end())},
            {"cooldownMinutes", model.cooldownMinutes},
            {"useCalendarEnrichment", model.useCalendarEnrichment},
            {"requireCalendarMatch", model.requireCalendarMatch},
            {"autoEnd", model.autoEnd},
            {"inactivityTimeoutMinutes", model.inactivityTimeoutMinutes}};
}

boost::json::object makeStatePayload(const MeetingDetectionSettingsViewModel& model)
{
    const auto required = requiredBundleIds();
    return {{"settings", makeSettingsPayload(model)},
            {"excludedApps", makeExcludedAppsPayload(model)},
            {"requiredBundleIds", boost::json::array(required.begin(), required.end())}};
}

boost::json::array makeExcludedAppsPayload(const MeetingDetectionSettingsViewModel& model)
{
    // Listed as the user ordered them, not by name.
    boost::json::array wire;
    for (const auto& identifier : model.excludedBundleIds) {
        auto bundleId = AudioAppNameResolver::parentBundleID(identifier);
        const auto location = platform::environment().workspace->urlForApplication(bundleId);
        auto icon = appIconDataUrl(bundleId, fileIcon(location));
        boost::json::object object{{"bundleId", bundleId},
                                   {"name", AudioAppNameResolver::displayName(bundleId, location, -1)}};
        object["iconDataUrl"] = icon ? boost::json::value(*icon) : boost::json::value(nullptr);
        wire.push_back(std::move(object));
    }
    return wire;
}

boost::json::array makeAvailableAppsPayload()
{
    const auto applications = platform::environment().workspace->runningApplications();
    std::vector<AppEntry> entries;
    for (auto& running : runningEntries(applications)) {
        auto icon = appIconDataUrl(running.bundleId, running.application->icon);
        entries.push_back({std::move(running.bundleId), std::move(running.name), std::move(icon)});
    }
    return serializeAppEntries(std::move(entries));
}

boost::json::array makeAppSearchResultsPayload(const std::string& query)
{
    const auto needle = lowercased(trimmingWhiteSpace(query));
    if (needle.empty())
        return {};
    std::vector<AppEntry> entries;
    std::set<std::string> added;
    const auto applications = platform::environment().workspace->runningApplications();
    for (auto& running : runningEntries(applications)) {
        if (!matches(needle, running.name, running.bundleId) || !added.insert(running.bundleId).second)
            continue;
        auto icon = appIconDataUrl(running.bundleId, running.application->icon);
        entries.push_back({std::move(running.bundleId), std::move(running.name), std::move(icon)});
    }
    for (auto& installed : scanInstalledApplications()) {
        auto bundleId = AudioAppNameResolver::parentBundleID(installed.bundleId);
        if (!matches(needle, installed.name, bundleId) || !added.insert(bundleId).second)
            continue;
        auto icon = appIconDataUrl(bundleId, fileIcon(installed.url));
        entries.push_back({std::move(bundleId), std::move(installed.name), std::move(icon)});
    }
    std::stable_sort(entries.begin(), entries.end(), nameBefore);
    if (entries.size() > searchLimit)
        entries.resize(searchLimit);
    return serializeAppEntries(std::move(entries));
}

} // namespace nuvlo::MeetingDetectionSettingsPayloadBuilder
