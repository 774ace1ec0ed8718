#include "Support/AttributedText/RTFWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

namespace nuvlo {

namespace {

// A size of 0 is the font system's default, which rich text takes to be 12 points.
constexpr double rtfDefaultPointSize = 12;

class RTFDocument {
public:
    explicit RTFDocument(const AttributedText& text) : text_(text) {}

    std::string write()
    {
        std::string body;
        bool paragraphStart = true;
        for (const auto& run : text_.runs()) {
            const auto characters = std::u16string_view(text_.characters()).substr(run.range.location, run.range.length);
            std::size_t done = 0;
            while (done < characters.size()) {
                if (paragraphStart)
                    body += paragraphControls(run.attributes);
                const auto lineEnd = characters.find(u'\n', done);
                const auto piece = characters.substr(done, lineEnd == std::u16string_view::npos ? lineEnd : lineEnd - done);
                if (!piece.empty())
                    body += "{" + characterControls(run.attributes) + " " + escaped(piece) + "}";
                done += piece.size();
                paragraphStart = done < characters.size();
                if (paragraphStart) {
                    body += "\\par\n";
                    ++done;
                }
            }
        }
        return "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n"
               "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fmodern\\fcharset0 Menlo;}\n" +
               colorTable() + body + "}";
    }

private:
    static std::string paragraphControls(const TextAttributes& attributes)
    {
        const ParagraphStyle style = attributes.paragraphStyle.value_or(ParagraphStyle{});
        std::string controls = "\\pard";
        if (style.headIndent != 0)
            controls += fmt::format("\\li{}", twips(style.headIndent));
        if (style.firstLineHeadIndent != style.headIndent)
            controls += fmt::format("\\fi{}", twips(style.firstLineHeadIndent - style.headIndent));
        return controls + " ";
    }

    std::string characterControls(const TextAttributes& attributes)
    {
        const Font font = attributes.font.value_or(Font{});
        const double size = font.pointSize > 0 ? font.pointSize : rtfDefaultPointSize;
        std::string controls = fmt::format("\\f{}\\fs{}", font.design == FontDesign::monospaced ? 1 : 0,
                                           std::lround(size * 2));
        if (font.bold)
            controls += "\\b";
        if (font.italic)
            controls += "\\i";
        if (attributes.underlineStyle.value_or(0) != 0)
            controls += "\\ul";
        if (auto index = colorIndex(attributes.foregroundColor))
            controls += fmt::format("\\cf{}", index);
        if (auto index = colorIndex(attributes.backgroundColor))
            controls += fmt::format("\\cb{}", index);
        return controls;
    }

    static long twips(double points) { return std::lround(points * 20); }

    // 0, the default colour, for none or one without an sRGB form.
    std::size_t colorIndex(const std::optional<platform::Color>& color)
    {
        auto components = color ? color->components() : std::nullopt;
        if (!components)
            return 0;
        const auto channel = [](double value) { return int(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
        const std::string entry = fmt::format("\\red{}\\green{}\\blue{};", channel(components->red),
                                              channel(components->green), channel(components->blue));
        for (std::size_t i = 0; i < colors_.size(); ++i)
            if (colors_[i] == entry)
                return i + 1;
        colors_.push_back(entry);
        return colors_.size();
    }

    std::string colorTable() const
    {
        if (colors_.empty())
            return {};
        std::string table = "{\\colortbl;";
        for (const auto& entry : colors_)
            table += entry;
        return table + "}\n";
    }

    // Characters beyond ASCII go as signed 16-bit code units with "?" for readers without Unicode.
    static std::string escaped(std::u16string_view characters)
    {
        std::string out;
        for (const char16_t unit : characters) {
            if (unit == u'\\' || unit == u'{' || unit == u'}')
                out += {'\\', char(unit)};
            else if (unit == u'\t')
                out += "\\tab ";
            else if (unit == u'\u2028')
                out += "\\line ";
            else if (unit >= 0x20 && unit < 0x7F)
                out += char(unit);
            else if (unit >= 0x80)
                out += fmt::format("\\u{}?", std::int16_t(unit));
        }
        return out;
    }

    const AttributedText& text_;
    std::vector<std::string> colors_;
};

} // namespace

std::string rtfData(const AttributedText& text) { return RTFDocument(text).write(); }

} // namespace nuvlo
