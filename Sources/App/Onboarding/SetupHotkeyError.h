// The failures of the setup assistant's hot-key step, each with the sentence the page shows.
#pragma once

#include <exception>
#include <string>

namespace nuvlo {

class SetupHotkeyError : public std::exception {
public:
    enum class Kind { unknownHotkey, notLoaded, emptyKey, invalidDoublePress, needsModifier };

    explicit SetupHotkeyError(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    const char* what() const noexcept override;

    // A SetupHotkeyError's own sentence; any other failure (reading or saving the bindings) the
    // generic one.
    static std::string message(const std::exception& error);

private:
    Kind kind_;
};

} // namespace nuvlo
