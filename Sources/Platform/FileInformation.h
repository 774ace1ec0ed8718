// What the system knows about files beyond their bytes: content types, the information values of
// bundles, display names and icons.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "Platform/Geometry.h"
#include "Platform/Image.h"

namespace nuvlo::platform {

enum class ContentType { folder, bundle, applicationBundle, unixExecutable, data };

// An application bundle is a bundle and an application.
inline bool conformsToBundle(ContentType type)
{
    return type == ContentType::bundle || type == ContentType::applicationBundle;
}
inline bool conformsToApplication(ContentType type) { return type == ContentType::applicationBundle; }

// An image with the size it is shown at.
struct Icon {
    Image image;
    Size size;

    Icon resized(Size to) const { return Icon{image, to}; }
    bool operator==(const Icon&) const = default;
};

class FileInformation {
public:
    virtual ~FileInformation() = default;

    // All callable from any thread. Nothing when the type cannot be read (e.g. no such file).
    virtual std::optional<ContentType> contentType(const std::filesystem::path& path) const = 0;
    // The information dictionary of the bundle at `path`; nothing when no bundle opens there.
    virtual std::optional<boost::json::object> bundleInfo(const std::filesystem::path& path) const = 0;
    virtual std::string displayName(const std::filesystem::path& path) const = 0;
    virtual Icon icon(const std::filesystem::path& path) const = 0;
    virtual Icon icon(ContentType type) const = 0;
};

} // namespace nuvlo::platform
