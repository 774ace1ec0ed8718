#include "App/Runtime/ManifestFixture.h"

#include <fstream>

#include <boost/json/serialize.hpp>
#include <boost/url/encode.hpp>
#include <boost/url/rfc/pchars.hpp>

namespace nuvlo::testing {

ManifestFixture::ManifestFixture(std::filesystem::path home)
    : home_(std::move(home))
    , sessions_(home_ / "Library/Application Support/NuvloValidation/sessions")
    , root_(sessions_ / "session-1")
{
    json_ = {
        {"schemaVersion", 1},
        {"sessionID", "session-1"},
        {"sessionRoot", fileURL(root_) + "/"},
        {"backendURL", "http://127.0.0.1:48123"},
        {"fixtureManifestURL", fileURL(root_ / "fixtures/manifest.json")},
        {"probeURL", fileURL(root_ / "probe.json")},
        {"credentialNamespace", "com.halvorne.nuvlo.validation.session-1.credentials"},
        {"createdAt", "2024-05-01T12:30:45Z"},
        {"mode", "developerLocal"},
    };
}

std::filesystem::path ManifestFixture::write() const { return write(boost::json::serialize(json_)); }

std::filesystem::path ManifestFixture::write(const std::string& text) const
{
    auto path = home_ / "manifest.json";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path;
}

std::string ManifestFixture::fileURL(const std::filesystem::path& path)
{
    std::string encoded;
    for (const auto& component : path.relative_path())
        encoded += "/" + boost::urls::encode(component.string(), boost::urls::pchars);
    return "file://" + encoded;
}

} // namespace nuvlo::testing
