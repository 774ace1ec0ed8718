// The accessibility interface over a scripted element tree. Tests play the user who grants (or
// withholds) access and the applications whose elements are read.
#pragma once

#include <map>
#include <memory>

#include "Platform/Accessibility.h"
#include "Platform/Headless/HeadlessAccessibilityElement.h"

namespace nuvlo::platform::headless {

class HeadlessAccessibility final : public Accessibility {
public:
    HeadlessAccessibility();

    bool isProcessTrusted(bool promptIfUntrusted) override;
    std::shared_ptr<AccessibilityElement> systemWideElement() override { return systemWide_; }
    // An application nobody scripted has an element whose every read is unsupported.
    std::shared_ptr<AccessibilityElement> applicationElement(int processIdentifier) override;

    // Access is withheld until the user grants it.
    void setTrusted(bool trusted) { trusted_ = trusted; }
    // How often the program asked the system to prompt the user for access.
    int promptsShown() const { return promptsShown_; }

    HeadlessAccessibilityElement& systemWide() { return *systemWide_; }
    // The scripted element of that application, made on first use.
    HeadlessAccessibilityElement& application(int processIdentifier);

private:
    bool trusted_ = false;
    int promptsShown_ = 0;
    std::shared_ptr<HeadlessAccessibilityElement> systemWide_;
    std::map<int, std::shared_ptr<HeadlessAccessibilityElement>> applications_;
};

} // namespace nuvlo::platform::headless
