// The content of the dictation widget's failure popover: the title "Transcription failed" in the
// error colour above the message in the user's text colour, 240 points wide.
#pragma once

#include <string>

#include "Platform/Color.h"
#include "Platform/View.h"

namespace nuvlo {

class TranscriptionErrorPopoverView final : public platform::View {
public:
    static constexpr const char* title = "Transcription failed";

    TranscriptionErrorPopoverView(std::string message, platform::Color titleColor, platform::Color messageColor)
        : View({{}, {240, 96}})
        , message_(std::move(message))
        , titleColor_(titleColor)
        , messageColor_(messageColor)
    {
    }

    const std::string& message() const { return message_; }
    const platform::Color& titleColor() const { return titleColor_; }
    const platform::Color& messageColor() const { return messageColor_; }

private:
    std::string message_;
    platform::Color titleColor_;
    platform::Color messageColor_;
};

} // namespace nuvlo
