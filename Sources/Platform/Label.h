// A line of text that the user reads but does not edit, in the system font.
#pragma once

#include <string>

#include "Platform/Color.h"
#include "Platform/View.h"

namespace nuvlo::platform {

enum class FontWeight { regular, medium, semibold, bold };
enum class LineBreak { wordWrapping, truncatingTail };

class Label : public View {
public:
    explicit Label(std::string text = {}, Rect frame = {}) : View(frame), text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    double fontSize() const { return fontSize_; }
    FontWeight fontWeight() const { return fontWeight_; }
    void setFont(double size, FontWeight weight)
    {
        fontSize_ = size;
        fontWeight_ = weight;
    }
    const std::optional<Color>& textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = std::move(color); }
    LineBreak lineBreak() const { return lineBreak_; }
    void setLineBreak(LineBreak lineBreak) { lineBreak_ = lineBreak; }

private:
    std::string text_;
    double fontSize_ = 13;
    FontWeight fontWeight_ = FontWeight::regular;
    std::optional<Color> textColor_;
    LineBreak lineBreak_ = LineBreak::truncatingTail;
};

} // namespace nuvlo::platform
