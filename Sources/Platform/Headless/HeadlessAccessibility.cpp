#include "Platform/Headless/HeadlessAccessibility.h"

namespace nuvlo::platform::headless {

HeadlessAccessibility::HeadlessAccessibility()
    : systemWide_(std::make_shared<HeadlessAccessibilityElement>())
{
}

bool HeadlessAccessibility::isProcessTrusted(bool promptIfUntrusted)
{
    if (!trusted_ && promptIfUntrusted)
        ++promptsShown_;
    return trusted_;
}

std::shared_ptr<AccessibilityElement> HeadlessAccessibility::applicationElement(int processIdentifier)
{
    auto found = applications_.find(processIdentifier);
    if (found != applications_.end())
        return found->second;
    return std::make_shared<HeadlessAccessibilityElement>();
}

HeadlessAccessibilityElement& HeadlessAccessibility::application(int processIdentifier)
{
    auto& element = applications_[processIdentifier];
    if (!element)
        element = std::make_shared<HeadlessAccessibilityElement>();
    return *element;
}

} // namespace nuvlo::platform::headless
