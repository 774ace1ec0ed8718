// Why a decoded validation manifest was refused; the message is shown to whoever started the
// session.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace nuvlo {

class ValidationSessionManifestError : public std::exception {
public:
    enum class Kind {
        unsupportedSchemaVersion,
        emptyValue,
        nonFileURL,
        sessionRootOutsideValidationBase,
        ownedPathOutsideSessionRoot,
        invalidBackendURL,
        invalidCredentialNamespace,
    };

    static ValidationSessionManifestError unsupportedSchemaVersion(std::int64_t version);
    static ValidationSessionManifestError emptyValue(std::string field);
    explicit ValidationSessionManifestError(Kind kind);

    Kind kind() const { return kind_; }
    const std::string& errorDescription() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

    bool operator==(const ValidationSessionManifestError& other) const;

private:
    ValidationSessionManifestError(Kind kind, std::int64_t version, std::string field);

    Kind kind_;
    std::int64_t version_ = 0;
    std::string field_;
    std::string message_;
};

} // namespace nuvlo
