// How a paragraph is laid out: the lists it belongs to (innermost last) and its indents. The
// default style has no lists and no indents.
#pragma once

#include <optional>
#include <vector>

namespace nuvlo {

enum class ListMarkerFormat { disc, circle, square, decimal };

struct TextList {
    ListMarkerFormat markerFormat = ListMarkerFormat::disc;
    bool operator==(const TextList&) const = default;
};

struct ParagraphStyle {
    std::vector<TextList> textLists{};
    double firstLineHeadIndent = 0;
    double headIndent = 0;

    // The marker format of the first list, when the paragraph is in one.
    std::optional<ListMarkerFormat> firstListFormat() const
    {
        return textLists.empty() ? std::nullopt : std::optional(textLists.front().markerFormat);
    }
    bool operator==(const ParagraphStyle&) const = default;
};

} // namespace nuvlo
