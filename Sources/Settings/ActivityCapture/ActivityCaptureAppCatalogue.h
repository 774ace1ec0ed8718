// The applications the activity-capture pane offers for exclusion: those running now, those the
// user excluded, and those running or installed whose name or bundle id holds a query. Each is
// named by its parent application's bundle id, with its icon when one renders. The installed
// ones are read afresh from the application folders on every search. Main thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/array.hpp>

namespace nuvlo {

struct ActivityCaptureAppCatalogue {
    struct Entry {
        std::string bundleId;
        std::string name;
        std::optional<std::string> iconDataUrl;
        bool operator==(const Entry&) const = default;
    };
    struct InstalledApplication {
        std::string bundleId;
        std::string name;
        std::filesystem::path bundleURL;
    };

    static constexpr std::size_t searchLimit = 20;

    // "/Applications", "/System/Applications", "/System/Applications/Utilities" and the home's
    // "Applications", unless others are set (none restores these).
    static std::vector<std::filesystem::path> applicationFolders();
    static void setApplicationFolders(std::optional<std::vector<std::filesystem::path>> folders);

    // One entry per stored id, in stored order, repeats kept.
    static std::vector<Entry> excludedApps(const std::vector<std::string>& excludedBundleIds);
    // The regular running applications, each parent id once, by name.
    static std::vector<Entry> availableApps();
    // Running ones first, then installed ones; each id once; the first 20 by name. A query of
    // blanks finds nothing and scans nothing.
    static std::vector<Entry> searchResults(std::string_view query);
    // The application bundles in the folders, in folder and listing order; unreadable folders and
    // bundles without an id are left out.
    static std::vector<InstalledApplication> scanInstalledApplications();

    // Stable, by name in the file viewer's order.
    static void sortByName(std::vector<Entry>& entries);
    // {"bundleId", "name", "iconDataUrl" (null without one)} per entry, in the given order.
    static boost::json::array payload(const std::vector<Entry>& entries);
};

} // namespace nuvlo
