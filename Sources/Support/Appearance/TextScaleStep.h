// The five text-scale steps of pages, and the document-start script that lays a page out at
// its step before the page's own code runs.
#pragma once

#include <array>
#include <string>

namespace nuvlo {

struct TextScaleStep {
    static constexpr std::array<double, 5> steps{0.9, 1.0, 1.1, 1.25, 1.4};

    // The nearest step; ties go to the smaller one, a value that is not finite gives 1.0.
    static double snapped(double scale);
    // Sets "--text-scale" on the root element, waiting for the element when it does not exist yet.
    static std::string firstPaintScriptSource(double scale);
};

} // namespace nuvlo
