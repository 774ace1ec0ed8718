// Names and family bundle identifiers that people recognise for applications and their helpers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nuvlo::audio {

struct AudioAppNameResolver {
    static std::string displayName(const std::string& bundleID, const std::optional<std::filesystem::path>& bundleURL,
                                   int pid);
    static std::optional<std::filesystem::path> resolvedAppURL(const std::string& bundleID,
                                                               const std::optional<std::filesystem::path>& bundleURL);
    static std::string parentBundleID(std::string bundleID);
};

} // namespace nuvlo::audio
