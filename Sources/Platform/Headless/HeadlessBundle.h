// A bundle described by its folders and information values. The main bundle of a run is the
// folder layout around the executable: <bundle>/Contents/MacOS/<executable>, resources in
// <bundle>/Contents/Resources.
#pragma once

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
    std::optional<boost::json::value> infoValue(const std::string& key) const override;

    void setInfoValue(const std::string& key, boost::json::value value) { info_[key] = std::move(value); }
    void removeInfoValue(const std::string& key) { info_.erase(key); }

private:
    std::filesystem::path bundlePath_;
    std::optional<std::filesystem::path> resourcePath_;
    boost::json::object info_;
};

} // namespace nuvlo::platform::headless
