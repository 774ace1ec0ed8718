// A font as text attributes carry it: the system's proportional or monospaced design, a size in
// points (0 for the font system's default size) and the bold and italic traits.
#pragma once

namespace nuvlo {

enum class FontDesign { proportional, monospaced };

struct Font {
    FontDesign design = FontDesign::proportional;
    double pointSize = 0;
    bool bold = false;
    bool italic = false;

    static Font system(double pointSize) { return {FontDesign::proportional, pointSize}; }
    static Font monospacedSystem(double pointSize) { return {FontDesign::monospaced, pointSize}; }
    bool operator==(const Font&) const = default;
};

} // namespace nuvlo
