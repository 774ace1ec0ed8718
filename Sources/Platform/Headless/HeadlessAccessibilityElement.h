// An element of a scripted interface tree. Tests set what each attribute reads as; an attribute
// they did not script is unsupported.
#pragma once

#include <map>
#include <string>

#include "Platform/Accessibility.h"

namespace nuvlo::platform::headless {

class HeadlessAccessibilityElement final : public AccessibilityElement {
public:
    AccessibilityReading attributeValue(std::string_view attribute) const override;

    void setValue(const std::string& attribute, AccessibilityValue value);
    void setNoValue(const std::string& attribute);
    void setFailure(const std::string& attribute, AccessibilityError error);

private:
    std::map<std::string, AccessibilityReading, std::less<>> readings_;
};

} // namespace nuvlo::platform::headless
