// A native text view in memory: its text, whether it is editable or composing, and the pastes
// the system ran in it. Tests make one and put it in a window as the user's focus.
#pragma once

#include <memory>
#include <string>

#include "Platform/TextView.h"

namespace nuvlo::platform {
class Pasteboard;
}

namespace nuvlo::platform::headless {

class HeadlessTextView final : public TextView {
public:
    HeadlessTextView(std::shared_ptr<Pasteboard> pasteboard, bool editable);

    bool isEditable() const override { return editable_; }
    bool hasMarkedText() const override { return markedText_; }
    // Appends the pasteboard's plain text; other representations are left behind.
    void pasteAsPlainText() override;

    void setMarkedText(bool marked) { markedText_ = marked; }
    const std::string& text() const { return text_; }

private:
    std::shared_ptr<Pasteboard> pasteboard_;
    bool editable_;
    bool markedText_ = false;
    std::string text_;
};

} // namespace nuvlo::platform::headless
