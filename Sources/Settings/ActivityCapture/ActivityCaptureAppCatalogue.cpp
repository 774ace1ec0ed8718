#include "Settings/ActivityCapture/ActivityCaptureAppCatalogue.h"

#include <algorithm>
#include <array>
#include <memory_resource>
#include <set>
#include <unordered_map>
#include <unordered_set>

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

// ".app" in any case, read off the path's text without splitting it into components.
bool hasApplicationExtension(const std::filesystem::path& item)
{
    const std::string_view text = item.native();
    const auto slash = text.rfind('/');
    const auto name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    if (name.size() <= 4)
        return false;
    const auto extension = name.substr(name.size() - 4);
    return std::ranges::equal(extension, std::string_view(".app"), {}, asciiLowercased);
}

std::optional<std::string_view> bundleText(const boost::json::object& info, const char* key)
{
    const auto* value = info.if_contains(key);
    return value && value->is_string() ? std::optional<std::string_view>(value->get_string()) : std::nullopt;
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

// A match of a search, with where its icon comes from; the icon is made only for the matches kept.
struct SearchMatch {
    ActivityCaptureAppCatalogue::Entry entry;
    const std::string* sortKey;
    std::optional<platform::Image> runningIcon;
    std::optional<std::filesystem::path> bundleURL;
};

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The names' collation keys, made once per name for the life of the process: every search, one a
// keystroke, compares the same installed names again.
const std::string& nameSortKey(std::string_view name)
{
    static const audio::LocalizedStandardOrder order;
    static std::unordered_map<std::string, std::string, NameHash, std::equal_to<>> keys;
    if (const auto found = keys.find(name); found != keys.end())
        return found->second;
    return keys.emplace(std::string(name), order.sortKey(name)).first->second;
}

bool isASCIIText(std::string_view text)
{
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// `needle` is lowercased already. ASCII texts are compared in place, without a lowercased copy.
bool containsLowercased(std::string_view text, std::string_view needle)
{
    if (!isASCIIText(text))
        return lowercased(text).find(needle) != std::string::npos;
    return containsASCIILowercased(text, needle);
}

bool matchesNeedle(std::string_view name, std::string_view id, std::string_view needle)
{
    return containsLowercased(name, needle) || containsLowercased(id, needle);
}

std::optional<platform::Image> fileIcon(const std::filesystem::path& path)
{
    return platform::environment().fileInformation->icon(path).image;
}

// The first matches by name as they are offered, equal names in the order offered; the others are
// dropped at once, so a search holds no more than the matches it keeps.
class FirstMatchesByName {
public:
    // Nothing is copied for a match turned away.
    void offer(const std::string& bundleId, std::string_view name, std::optional<platform::Image> runningIcon,
               std::optional<std::filesystem::path> bundleURL)
    {
        const auto& key = nameSortKey(name);
        // Once full, most offers sort at or after the last kept one: one comparison turns them away.
        if (kept_.size() == ActivityCaptureAppCatalogue::searchLimit && !(key < *kept_.back().sortKey))
            return;
        const auto position = std::ranges::upper_bound(kept_, key, std::less<>{},
                                                       [](const SearchMatch& kept) -> const std::string& { return *kept.sortKey; });
        kept_.insert(position, SearchMatch{{bundleId, std::string(name), std::nullopt}, &key, std::move(runningIcon),
                                           std::move(bundleURL)});
        if (kept_.size() > ActivityCaptureAppCatalogue::searchLimit)
            kept_.pop_back();
    }

    // Each with its icon; only these are rendered.
    std::vector<ActivityCaptureAppCatalogue::Entry> entries()
    {
        std::vector<ActivityCaptureAppCatalogue::Entry> entries;
        for (auto& match : kept_) {
            match.entry.iconDataUrl = ActivityCaptureAppIcons::dataURL(match.entry.bundleId, [&match] {
                return match.bundleURL ? fileIcon(*match.bundleURL) : std::move(match.runningIcon);
            });
            entries.push_back(std::move(match.entry));
        }
        return entries;
    }

private:
    std::vector<SearchMatch> kept_;
};

// The application bundles of the folders, one at a time, in folder and listing order: `visit`
// gets the bundle id, the name and the bundle's path, the texts only for the call.
template <class Visit>
void visitInstalledApplications(Visit visit)
{
    auto& files = *platform::environment().fileSystem;
    auto& information = *platform::environment().fileInformation;
    for (const auto& folder : ActivityCaptureAppCatalogue::applicationFolders()) {
        auto items = files.contentsOfDirectory(folder);
        if (!items)
            continue;
        for (auto& item : items.value()) {
            if (!hasApplicationExtension(item))
                continue;
            const auto info = information.bundleInfo(item);
            const auto id = info ? bundleText(*info, "CFBundleIdentifier") : std::nullopt;
            if (!id)
                continue;
            auto name = bundleText(*info, "CFBundleDisplayName");
            if (!name)
                name = bundleText(*info, "CFBundleName");
            if (name) {
                visit(*id, *name, std::move(item));
                continue;
            }
            const auto stem = item.stem().string();
            visit(*id, std::string_view(stem), std::move(item));
        }
    }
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
        auto icon = ActivityCaptureAppIcons::dataURL(id, [&url] { return url ? fileIcon(*url) : std::nullopt; });
        entries.push_back({id, std::move(name), std::move(icon)});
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
        entry->iconDataUrl = ActivityCaptureAppIcons::dataURL(entry->bundleId, [&application] { return application.icon; });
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
    FirstMatchesByName matches;
    // Every id seen lives as long as the search: from one arena, freed at once at the end.
    std::array<std::byte, 32 * 1024> arenaBuffer;
    std::pmr::monotonic_buffer_resource arena(arenaBuffer.data(), arenaBuffer.size());
    std::pmr::unordered_set<std::pmr::string> taken(&arena);
    taken.reserve(512);
    for (auto& application : platform::environment().workspace->runningApplications()) {
        auto entry = runningEntry(application);
        if (!entry || !matchesNeedle(entry->name, entry->bundleId, needle) || !taken.emplace(std::string_view(entry->bundleId)).second)
            continue;
        matches.offer(entry->bundleId, entry->name, std::move(application.icon), std::nullopt);
    }
    visitInstalledApplications([&matches, &taken, &needle](std::string_view bundleId, std::string_view name, std::filesystem::path bundle) {
        auto id = audio::AudioAppNameResolver::parentBundleID(std::string(bundleId));
        if (!matchesNeedle(name, id, needle))
            return;
        if (taken.emplace(std::string_view(id)).second)
            matches.offer(id, name, std::nullopt, std::move(bundle));
    });
    return matches.entries();
}

std::vector<ActivityCaptureAppCatalogue::InstalledApplication> ActivityCaptureAppCatalogue::scanInstalledApplications()
{
    std::vector<InstalledApplication> found;
    visitInstalledApplications([&found](std::string_view bundleId, std::string_view name, std::filesystem::path bundle) {
        found.push_back({std::string(bundleId), std::string(name), std::move(bundle)});
    });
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
