#include "Platform/Headless/HeadlessAccessibilityElement.h"

namespace nuvlo::platform::headless {

AccessibilityReading HeadlessAccessibilityElement::attributeValue(std::string_view attribute) const
{
    auto found = readings_.find(attribute);
    if (found == readings_.end())
        return {.error = AccessibilityError::attributeUnsupported};
    return found->second;
}

void HeadlessAccessibilityElement::setValue(const std::string& attribute, AccessibilityValue value)
{
    readings_[attribute] = {.value = std::move(value)};
}

void HeadlessAccessibilityElement::setNoValue(const std::string& attribute) { readings_[attribute] = {}; }

void HeadlessAccessibilityElement::setFailure(const std::string& attribute, AccessibilityError error)
{
    readings_[attribute] = {.error = error};
}

} // namespace nuvlo::platform::headless
