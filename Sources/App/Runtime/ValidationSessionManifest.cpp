#include "App/Runtime/ValidationSessionManifest.h"

#include <algorithm>
#include <vector>

#include <boost/url/parse.hpp>

#include "App/Runtime/ValidationSessionManifestError.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/Coding.h"
#include "Support/LoopbackURL.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

namespace fs = std::filesystem;
using Error = ValidationSessionManifestError;

constexpr std::string_view credentialNamespacePrefix = "com.halvorne.nuvlo.validation.";

[[noreturn]] void failAt(std::string_view key, std::string description)
{
    json::DecodingError error(json::DecodingError::Kind::dataCorrupted, std::move(description));
    error.prependKey(std::string(key));
    throw error;
}

boost::urls::url decodeURL(const json::ObjectDecoder& object, std::string_view key)
{
    auto text = object.required<std::string>(key);
    auto parsed = boost::urls::parse_uri_reference(text);
    if (text.empty() || !parsed)
        failAt(key, "Invalid URL string.");
    return boost::urls::url(*parsed);
}

// The internet date-time: RFC 3339 with a zone designator and without fractional seconds.
json::Date decodeInternetDateTime(const json::ObjectDecoder& object, std::string_view key)
{
    auto text = object.required<std::string>(key);
    bool hasZone = !text.empty() && (text.back() == 'Z' || (text.size() > 6 && (text[text.size() - 6] == '+'
                                                                                 || text[text.size() - 6] == '-')));
    auto date = json::parseISO8601Date(text);
    if (!hasZone || text.find('.') != std::string::npos || !date)
        failAt(key, "Expected date string to be ISO8601-formatted.");
    return *date;
}

bool isFileURL(const boost::urls::url& url) { return url.scheme_id() == boost::urls::scheme::file; }

// Symbolic links resolved, "." and ".." folded, split into components ("/" first).
std::vector<std::string> normalisedComponents(const fs::path& path, platform::FileSystem& files)
{
    std::vector<std::string> components;
    for (const auto& component : files.resolvingSymbolicLinks(path).lexically_normal()) {
        if (!component.empty())
            components.push_back(component.string());
    }
    return components;
}

std::vector<std::string> normalisedComponents(const boost::urls::url& url, platform::FileSystem& files)
{
    return normalisedComponents(fs::path(std::string(url.path())), files);
}

bool liesStrictlyInside(const std::vector<std::string>& inner, const std::vector<std::string>& outer)
{
    return outer.size() < inner.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

} // namespace

ValidationSessionManifest ValidationSessionManifest::decode(const json::Decoder& in)
{
    auto object = in.object();
    ValidationSessionManifest manifest;
    manifest.schemaVersion = object.required<std::int64_t>("schemaVersion");
    manifest.sessionID = object.required<std::string>("sessionID");
    manifest.sessionRoot = decodeURL(object, "sessionRoot");
    manifest.backendURL = decodeURL(object, "backendURL");
    manifest.fixtureManifestURL = decodeURL(object, "fixtureManifestURL");
    manifest.probeURL = decodeURL(object, "probeURL");
    manifest.credentialNamespace = object.required<std::string>("credentialNamespace");
    manifest.createdAt = decodeInternetDateTime(object, "createdAt");
    manifest.mode = object.required<Mode>("mode");
    manifest.freshInstall = object.optional<bool>("freshInstall");
    manifest.suppressAmbientBehavior = object.optional<bool>("suppressAmbientBehavior");
    return manifest;
}

boost::json::value ValidationSessionManifest::encode(const json::Encoder& out) const
{
    return out.object()
        .field("schemaVersion", schemaVersion)
        .field("sessionID", sessionID)
        .field("sessionRoot", std::string(sessionRoot.buffer()))
        .field("backendURL", std::string(backendURL.buffer()))
        .field("fixtureManifestURL", std::string(fixtureManifestURL.buffer()))
        .field("probeURL", std::string(probeURL.buffer()))
        .field("credentialNamespace", credentialNamespace)
        .field("createdAt", createdAt)
        .field("mode", mode)
        .field("freshInstall", freshInstall)
        .field("suppressAmbientBehavior", suppressAmbientBehavior)
        .finish();
}

ValidationSessionManifest ValidationSessionManifest::validated(const fs::path& sessionBaseURL,
                                                               platform::FileSystem& files) const
{
    if (schemaVersion != 1)
        throw Error::unsupportedSchemaVersion(schemaVersion);
    if (isBlank(sessionID))
        throw Error::emptyValue("sessionID");
    if (!isFileURL(sessionRoot) || !isFileURL(fixtureManifestURL) || !isFileURL(probeURL))
        throw Error(Error::Kind::nonFileURL);

    auto base = normalisedComponents(sessionBaseURL, files);
    auto root = normalisedComponents(sessionRoot, files);
    if (!liesStrictlyInside(root, base))
        throw Error(Error::Kind::sessionRootOutsideValidationBase);
    if (!liesStrictlyInside(normalisedComponents(fixtureManifestURL, files), root))
        throw Error(Error::Kind::ownedPathOutsideSessionRoot);
    if (!liesStrictlyInside(normalisedComponents(probeURL, files), root))
        throw Error(Error::Kind::ownedPathOutsideSessionRoot);
    if (!isLoopbackBackendURL(backendURL.buffer()))
        throw Error(Error::Kind::invalidBackendURL);

    std::string expectedPrefix = std::string(credentialNamespacePrefix) + sessionID + ".";
    if (!credentialNamespace.starts_with(expectedPrefix))
        throw Error(Error::Kind::invalidCredentialNamespace);
    return *this;
}

bool ValidationSessionManifest::operator==(const ValidationSessionManifest& other) const
{
    return schemaVersion == other.schemaVersion && sessionID == other.sessionID
        && sessionRoot.buffer() == other.sessionRoot.buffer() && backendURL.buffer() == other.backendURL.buffer()
        && fixtureManifestURL.buffer() == other.fixtureManifestURL.buffer()
        && probeURL.buffer() == other.probeURL.buffer() && credentialNamespace == other.credentialNamespace
        && createdAt == other.createdAt && mode == other.mode && freshInstall == other.freshInstall
        && suppressAmbientBehavior == other.suppressAmbientBehavior;
}

} // namespace nuvlo
