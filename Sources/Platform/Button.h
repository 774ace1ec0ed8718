// A push button with a title; a click runs its action.
#pragma once

#include <functional>
#include <string>

#include "Platform/View.h"

namespace nuvlo::platform {

enum class BezelStyle { rounded, borderless };
enum class ControlSize { regular, small, mini };

class Button : public View {
public:
    explicit Button(std::string title = {}, Rect frame = {}) : View(frame), title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    BezelStyle bezelStyle() const { return bezelStyle_; }
    void setBezelStyle(BezelStyle style) { bezelStyle_ = style; }
    ControlSize controlSize() const { return controlSize_; }
    void setControlSize(ControlSize size) { controlSize_ = size; }
    // What assistive technology reads; the title when none is set.
    const std::string& accessibilityLabel() const { return accessibilityLabel_.empty() ? title_ : accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    // As a click does.
    void performClick() const
    {
        if (action_)
            action_();
    }
    void mouseDown(const MouseEvent&) override { performClick(); }

private:
    std::string title_;
    BezelStyle bezelStyle_ = BezelStyle::rounded;
    ControlSize controlSize_ = ControlSize::regular;
    std::string accessibilityLabel_;
    std::function<void()> action_;
};

} // namespace nuvlo::platform
