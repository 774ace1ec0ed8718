// Base of the coding failures: a description and the key path of the value that broke.
// Containers prepend their key or index while the failure travels up, so what() names the field.
#pragma once

#include <exception>
#include <string>

#include "Platform/JSON/CodingPath.h"

namespace nuvlo::json {

class CodingError : public std::exception {
public:
    explicit CodingError(std::string description);

    const CodingPath& path() const noexcept { return path_; }
    const std::string& description() const noexcept { return description_; }

    void prependKey(std::string key);
    void prependIndex(std::size_t index);

    // "<path>: <description>", or the description alone at the top level.
    const char* what() const noexcept override { return message_.c_str(); }

private:
    void updateMessage();

    CodingPath path_;
    std::string description_;
    std::string message_;
};

} // namespace nuvlo::json
