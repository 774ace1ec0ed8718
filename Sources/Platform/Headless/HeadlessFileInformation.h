// File facts as tests script them: content types and bundle information per path, display names
// (the last path component unless set) and icons (unless set, a 32 × 32 PNG of one colour chosen by
// the file or type).
#pragma once

#include <map>
#include <mutex>

#include "Platform/FileInformation.h"

namespace nuvlo::platform::headless {

class HeadlessFileInformation final : public FileInformation {
public:
    std::optional<ContentType> contentType(const std::filesystem::path& path) const override;
    std::optional<boost::json::object> bundleInfo(const std::filesystem::path& path) const override;
    std::string displayName(const std::filesystem::path& path) const override;
    Icon icon(const std::filesystem::path& path) const override;
    Icon icon(ContentType type) const override;

    void setContentType(const std::filesystem::path& path, ContentType type);
    void setBundleInfo(const std::filesystem::path& path, boost::json::object info);
    void setDisplayName(const std::filesystem::path& path, std::string name);
    void setIcon(const std::filesystem::path& path, Icon icon);

    // The icon the headless system shows for a file or a type, for tests to compare with.
    static Icon defaultIcon(const std::string& tag);

private:
    mutable std::mutex mutex_;
    std::map<std::filesystem::path, ContentType> types_;
    std::map<std::filesystem::path, boost::json::object> infos_;
    std::map<std::filesystem::path, std::string> names_;
    std::map<std::filesystem::path, Icon> icons_;
};

} // namespace nuvlo::platform::headless
