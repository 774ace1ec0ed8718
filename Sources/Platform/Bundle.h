// The application bundle: identifier, folders and information values.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/Image.h"

namespace nuvlo::platform {

class Bundle {
public:
    virtual ~Bundle() = default;

    virtual std::optional<std::string> bundleIdentifier() const = 0;
    virtual std::filesystem::path bundlePath() const = 0;
    virtual std::optional<std::filesystem::path> resourcePath() const = 0;
    // An entry of the information dictionary, e.g. "CFBundleName"; none when absent.
    virtual std::optional<boost::json::value> infoValue(const std::string& key) const = 0;
    // The image of that name among the application's compiled resources; none when absent.
    virtual std::optional<Image> namedImage(const std::string& name) const = 0;

    // The entry when it is a text.
    std::optional<std::string> infoString(const std::string& key) const;
    // "CFBundleShortVersionString".
    std::optional<std::string> version() const { return infoString("CFBundleShortVersionString"); }
};

} // namespace nuvlo::platform
