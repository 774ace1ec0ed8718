// A native text view, as the first responder of a window sees it.
#pragma once

#include "Platform/View.h"

namespace nuvlo::platform {

class TextView : public View {
public:
    using View::View;

    virtual bool isEditable() const = 0;
    // Text being composed by an input method and not yet committed.
    virtual bool hasMarkedText() const = 0;
    // The system's paste-as-plain-text action: the general pasteboard's text, without its formatting.
    virtual void pasteAsPlainText() = 0;
};

} // namespace nuvlo::platform
