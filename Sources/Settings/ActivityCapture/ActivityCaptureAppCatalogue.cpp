#include "Settings/ActivityCapture/ActivityCaptureAppCatalogue.h"

#include <algorithm>
#include <set>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/json/object.hpp>

#include "Platform/FileInformation.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/ValueOrNull.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Workspace.h"
#include "Services/AudioProcessing/AudioAppNameResolver.h"
#include "Services/AudioProcessing/LocalizedStandardOrder.h"
#include "Settings/ActivityCapture/ActivityCaptureAppIcons.h"
#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

std::optional<std::vector<std::filesystem::path>>& applicationFolderOverride()
{
    static std::optional<std::vector<std::filesystem::path>> folders;
    return folders;
}

std::optional<std::string> bundleText(const boost::json::object& info, const char* key)
{
    const auto* value = info.if_contains(key);
    return value && value->is_string() ? std::optional(std::string(value->get_string())) : std::nullopt;
}

// A regular running application with a bundle id: its parent id and name.
std::optional<ActivityCaptureAppCatalogue::Entry> runningEntry(const platform::RunningApplication& application)
{
    if (application.activationPolicy != platform::ActivationPolicy::regular || !application.bundleIdentifier)
        return std::nullopt;
    const auto id = audio::AudioAppNameResolver::parentBundleID(*application.bundleIdentifier);
    auto name = application.localizedName ? *application.localizedName
                                          : audio::AudioAppNameResolver::displayName(id, std::nullopt, -1);
    return ActivityCaptureAppCatalogue::Entry{id, std::move(name), std::nullopt};
}

bool matchesNeedle(const std::string& name, const std::string& id, const std::string& needle)
{
    return lowercased(name).find(needle) != std::string::npos || lowercased(id).find(needle) != std::string::npos;
}

std::optional<platform::Image> fileIcon(const std::filesystem::path& path)
{
    return platform::environment().fileInformation->icon(path).image;
}

} // namespace

std::vector<std::filesystem::path> ActivityCaptureAppCatalogue::applicationFolders()
{
    if (const auto& folders = applicationFolderOverride())
        return *folders;
    return {"/Applications", "/System/Applications", "/System/Applications/Utilities",
            platform::environment().processInfo->homeDirectory() / "Applications"};
}

void ActivityCaptureAppCatalogue::setApplicationFolders(std::optional<std::vector<std::filesystem::path>> folders)
{
    applicationFolderOverride() = std::move(folders);
}

std::vector<ActivityCaptureAppCatalogue::Entry> ActivityCaptureAppCatalogue::excludedApps(const std::vector<std::string>& excludedBundleIds)
{
    std::vector<Entry> entries;
    for (const auto& stored : excludedBundleIds) {
        const auto id = audio::AudioAppNameResolver::parentBundleID(stored);
        const auto url = platform::environment().workspace->urlForApplication(id);
        auto name = audio::AudioAppNameResolver::displayName(id, url, -1);
        entries.push_back({id, std::move(name), ActivityCaptureAppIcons::dataURL(id, url ? fileIcon(*url) : std::nullopt)});
    }
    return entries;
}

std::vector<ActivityCaptureAppCatalogue::Entry> ActivityCaptureAppCatalogue::availableApps()
{
    std::vector<Entry> entries;
    std::set<std::string> taken;
    for (const auto& application : platform::environment().workspace->runningApplications()) {
        auto entry = runningEntry(application);
        if (!entry || !taken.insert(entry->bundleId).second)
            continue;
        entry->iconDataUrl = ActivityCaptureAppIcons::dataURL(entry->bundleId, application.icon);
        entries.push_back(std::move(*entry));
    }
    sortByName(entries);
    return entries;
}

std::vector<ActivityCaptureAppCatalogue::Entry> ActivityCaptureAppCatalogue::searchResults(std::string_view query)
{
    const auto trimmed = trimmingWhiteSpace(query);
    if (trimmed.empty())
        return {};
    const auto needle = lowercased(trimmed);
    std::vector<Entry> entries;
    std::set<std::string> taken;
    for (const auto& application : platform::environment().workspace->runningApplications()) {
        auto entry = runningEntry(application);
        if (!entry || !matchesNeedle(entry->name, entry->bundleId, needle) || !taken.insert(entry->bundleId).second)
            continue;
        entry->iconDataUrl = ActivityCaptureAppIcons::dataURL(entry->bundleId, application.icon);
        entries.push_back(std::move(*entry));
    }
    for (auto& installed : scanInstalledApplications()) {
        auto id = audio::AudioAppNameResolver::parentBundleID(installed.bundleId);
        if (!matchesNeedle(installed.name, id, needle) || !taken.insert(id).second)
            continue;
        auto icon = ActivityCaptureAppIcons::dataURL(id, fileIcon(installed.bundleURL));
        entries.push_back({std::move(id), std::move(installed.name), std::move(icon)});
    }
    sortByName(entries);
    if (entries.size() > searchLimit)
        entries.resize(searchLimit);
    return entries;
}

std::vector<ActivityCaptureAppCatalogue::InstalledApplication> ActivityCaptureAppCatalogue::scanInstalledApplications()
{
    auto& files = *platform::environment().fileSystem;
    auto& information = *platform::environment().fileInformation;
    std::vector<InstalledApplication> found;
    for (const auto& folder : applicationFolders()) {
        auto items = files.contentsOfDirectory(folder);
        if (!items)
            continue;
        for (const auto& item : items.value()) {
            if (!boost::algorithm::iequals(item.extension().string(), ".app"))
                continue;
            const auto info = information.bundleInfo(item);
            const auto id = info ? bundleText(*info, "CFBundleIdentifier") : std::nullopt;
            if (!id)
                continue;
            auto name = bundleText(*info, "CFBundleDisplayName");
            if (!name)
                name = bundleText(*info, "CFBundleName");
            found.push_back({*id, name.value_or(item.stem().string()), item});
        }
    }
    return found;
}

void ActivityCaptureAppCatalogue::sortByName(std::vector<Entry>& entries)
{
    const audio::LocalizedStandardOrder order;
    std::ranges::stable_sort(entries, [&order](const Entry& a, const Entry& b) { return order.less(a.name, b.name); });
}

boost::json::array ActivityCaptureAppCatalogue::payload(const std::vector<Entry>& entries)
{
    boost::json::array list;
    for (const auto& entry : entries)
        list.push_back(boost::json::object{
            {"bundleId", entry.bundleId}, {"name", entry.name}, {"iconDataUrl", json::valueOrNull(entry.iconDataUrl)}});
    return list;
}

} // namespace nuvlo
