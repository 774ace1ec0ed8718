#include "App/Runtime/ValidationSessionManifestError.h"

#include <fmt/format.h>

namespace nuvlo {

namespace {

std::string messageFor(ValidationSessionManifestError::Kind kind, std::int64_t version, const std::string& field)
{
    using Kind = ValidationSessionManifestError::Kind;
    switch (kind) {
    case Kind::unsupportedSchemaVersion:
        return fmt::format("Unsupported validation manifest schema version {}.", version);
    case Kind::emptyValue:
        return fmt::format("Validation manifest field {} must not be empty.", field);
    case Kind::nonFileURL:
        return "Validation manifest paths must be file URLs.";
    case Kind::sessionRootOutsideValidationBase:
        return "Validation session root is outside the owned sessions directory.";
    case Kind::ownedPathOutsideSessionRoot:
        return "Validation manifest contains a path outside its session root.";
    case Kind::invalidBackendURL:
        return "Validation backend URL must be an http loopback URL with a port.";
    case Kind::invalidCredentialNamespace:
        return "Validation credential namespace does not belong to this session.";
    }
    return {};
}

} // namespace

ValidationSessionManifestError::ValidationSessionManifestError(Kind kind, std::int64_t version, std::string field)
    : kind_(kind)
    , version_(version)
    , field_(std::move(field))
    , message_(messageFor(kind_, version_, field_))
{
}

ValidationSessionManifestError::ValidationSessionManifestError(Kind kind)
    : ValidationSessionManifestError(kind, 0, {})
{
}

ValidationSessionManifestError ValidationSessionManifestError::unsupportedSchemaVersion(std::int64_t version)
{
    return {Kind::unsupportedSchemaVersion, version, {}};
}

ValidationSessionManifestError ValidationSessionManifestError::emptyValue(std::string field)
{
    return {Kind::emptyValue, 0, std::move(field)};
}

bool ValidationSessionManifestError::operator==(const ValidationSessionManifestError& other) const
{
    return kind_ == other.kind_ && version_ == other.version_ && field_ == other.field_;
}

} // namespace nuvlo
