// The three hooks a NuvloEditableTextView hands to its owner: keys it may take over, images
// pasted from the clipboard, and changes the view made itself.
#pragma once

#include <vector>

#include "Platform/Image.h"
#include "Platform/KeyEvents.h"

namespace nuvlo {

class NuvloEditableTextView;

class NuvloEditableTextViewHandler {
public:
    virtual ~NuvloEditableTextViewHandler() = default;
    // True when the handler consumed the key.
    virtual bool nuvloTextViewShouldHandleKeyDown(NuvloEditableTextView& textView, const platform::KeyEvent& event) = 0;
    // `images` is never empty; true when the handler took them.
    virtual bool nuvloTextViewShouldHandlePastedImages(NuvloEditableTextView& textView,
                                                       const std::vector<platform::Image>& images) = 0;
    // After a change of content that did not come from typing (an emptied text's reset, a list edit).
    virtual void nuvloTextViewDidChangeContent(NuvloEditableTextView& textView) = 0;
};

} // namespace nuvlo
