// A valid validation manifest for a session folder under a given home, as JSON that tests change
// one key at a time.
#pragma once

#include <filesystem>
#include <string>

#include <boost/json/object.hpp>

namespace nuvlo::testing {

class ManifestFixture {
public:
    explicit ManifestFixture(std::filesystem::path home);

    const std::filesystem::path& home() const { return home_; }
    // "<home>/Library/Application Support/NuvloValidation/sessions"
    const std::filesystem::path& sessionsDirectory() const { return sessions_; }
    // "<sessions>/session-1"
    const std::filesystem::path& sessionRoot() const { return root_; }
    const boost::json::object& json() const { return json_; }
    boost::json::object& json() { return json_; }

    // Writes the JSON (or the given text) as "<home>/manifest.json" and returns that path.
    std::filesystem::path write() const;
    std::filesystem::path write(const std::string& text) const;

    // "file://" and the path, percent-encoded where a URL needs it.
    static std::string fileURL(const std::filesystem::path& path);

private:
    std::filesystem::path home_;
    std::filesystem::path sessions_;
    std::filesystem::path root_;
    boost::json::object json_;
};

} // namespace nuvlo::testing
