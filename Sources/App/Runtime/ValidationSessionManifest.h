// The manifest of a validation session: which session this process belongs to, its own folder,
// its loopback backend, where the probe goes and the namespace of its credentials and defaults.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <boost/json/value.hpp>
#include <boost/url/url.hpp>

#include "Platform/JSON/CodingFwd.h"
#include "Platform/JSON/Date.h"
#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo::platform {
class FileSystem;
}

namespace nuvlo {

struct ValidationSessionManifest {
    enum class Mode { developerLocal };

    std::int64_t schemaVersion = 0;
    std::string sessionID;
    boost::urls::url sessionRoot;
    boost::urls::url backendURL;
    boost::urls::url fixtureManifestURL;
    boost::urls::url probeURL;
    std::string credentialNamespace;
    json::Date createdAt;
    Mode mode = Mode::developerLocal;
    std::optional<bool> freshInstall;
    std::optional<bool> suppressAmbientBehavior;

    // Keys are the field names; the URLs are URL strings and `createdAt` an internet date-time
    // with a zone designator and no fraction. Unknown keys are ignored; null counts as absent for
    // the two optional Booleans.
    static ValidationSessionManifest decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    // Returns the manifest unchanged, or throws the first ValidationSessionManifestError its
    // checks meet. `sessionBaseURL` is the folder every session folder must lie in; symbolic
    // links are resolved through `files`, which is not touched otherwise.
    ValidationSessionManifest validated(const std::filesystem::path& sessionBaseURL, platform::FileSystem& files) const;

    // URLs compare by their text, as decoded.
    bool operator==(const ValidationSessionManifest& other) const;
};

constexpr std::array<json::RawCase<ValidationSessionManifest::Mode>, 1> rawCases(ValidationSessionManifest::Mode)
{
    return {{{ValidationSessionManifest::Mode::developerLocal, "developerLocal"}}};
}

} // namespace nuvlo
