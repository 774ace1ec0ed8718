// The conversation window, as far as the conversation hot key shows and hides it.
#pragma once

namespace nuvlo {

class ConversationWindowController {
public:
    // Hides the window when it is visible and focused; otherwise shows and focuses it.
    void toggle();
    bool isVisible() const { return isVisible_; }
    bool isFocused() const { return isFocused_; }
    // The user moves the focus to another window.
    void resignFocus() { isFocused_ = false; }

private:
    bool isVisible_ = false;
    bool isFocused_ = false;
};

} // namespace nuvlo
