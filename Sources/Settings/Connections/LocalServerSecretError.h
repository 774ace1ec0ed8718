// A local server's secret that was given no value.
#pragma once

#include <stdexcept>
#include <string>

namespace nuvlo {

class LocalServerSecretError : public std::runtime_error {
public:
    static LocalServerSecretError missingValue(const std::string& name) { return LocalServerSecretError("A value for " + name + " is required."); }

private:
    using std::runtime_error::runtime_error;
};

} // namespace nuvlo
