// A bundle described by its folders and information values. The main bundle of a run is the
// folder layout around the executable: <bundle>/Contents/MacOS/<executable>, resources in
// <bundle>/Contents/Resources.
#pragma once

#include <map>
#include <string>

#include <boost/json/object.hpp>

#include "Platform/Bundle.h"

namespace nuvlo::platform::headless {

class HeadlessBundle final : public Bundle {
public:
    HeadlessBundle(std::filesystem::path bundlePath, std::optional<std::filesystem::path> resourcePath,
                   boost::json::object info);

    // The application's own bundle around `executable`, with its standard information values.
    static std::shared_ptr<HeadlessBundle> forExecutable(const std::filesystem::path& executable);

    std::optional<std::string> bundleIdentifier() const override { return infoString("CFBundleIdentifier"); }
    std::filesystem::path bundlePath() const override { return bundlePath_; }
    std::optional<std::filesystem::path> resourcePath() const override { return resourcePath_; }
    void setResourcePath(std::optional<std::filesystem::path> path) { resourcePath_ = std::move(path); }
    std::optional<boost::json::value> infoValue(const std::string& key) const override;
    std::optional<Image> namedImage(const std::string& name) const override;

    void setInfoValue(const std::string& key, boost::json::value value) { info_[key] = std::move(value); }
    void removeInfoValue(const std::string& key) { info_.erase(key); }
    // The compiled resources have no images until a test adds them.
    void setNamedImage(const std::string& name, Image image) { namedImages_[name] = std::move(image); }

private:
    std::filesystem::path bundlePath_;
    std::optional<std::filesystem::path> resourcePath_;
    boost::json::object info_;
    std::map<std::string, Image> namedImages_;
};

} // namespace nuvlo::platform::headless
