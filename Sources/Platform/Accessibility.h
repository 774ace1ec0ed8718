// The accessibility interface: whether the user trusts this process to read other applications'
// interface, and the attributes of their elements (the focused element, its selected text, …).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace nuvlo::platform {

// A range of an element's text in UTF-16 code units, as the interface counts them.
struct AccessibilityRange {
    std::int64_t location = 0;
    std::int64_t length = 0;
    bool operator==(const AccessibilityRange&) const = default;
};

enum class AccessibilityError {
    failure,
    invalidElement,
    cannotComplete,
    attributeUnsupported,
    noValue,
    apiDisabled,
};

class AccessibilityElement;

// A text (UTF-8), a range, or another element.
using AccessibilityValue = std::variant<std::string, AccessibilityRange, std::shared_ptr<AccessibilityElement>>;

// What reading an attribute gives: a value, no value at all, or an error.
struct AccessibilityReading {
    std::optional<AccessibilityError> error{};
    std::optional<AccessibilityValue> value{};

    // The value when the read succeeded and gave one of type T.
    template <typename T>
    const T* valueAs() const
    {
        return error || !value ? nullptr : std::get_if<T>(&*value);
    }
};

// One element of another application's interface (or the system-wide element).
class AccessibilityElement {
public:
    virtual ~AccessibilityElement() = default;
    virtual AccessibilityReading attributeValue(std::string_view attribute) const = 0;
};

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether the user granted this process accessibility access; with `promptIfUntrusted` the
    // system asks the user to grant it when they have not.
    virtual bool isProcessTrusted(bool promptIfUntrusted) = 0;
    virtual std::shared_ptr<AccessibilityElement> systemWideElement() = 0;
    // The element of the application with that process identifier.
    virtual std::shared_ptr<AccessibilityElement> applicationElement(int processIdentifier) = 0;
};

} // namespace nuvlo::platform
