#include "Support/Appearance/TextScaleStep.h"

#include <cmath>

#include <fmt/format.h>
#include <fmt/printf.h>

namespace nuvlo {

double TextScaleStep::snapped(double scale)
{
    if (!std::isfinite(scale))
        return 1.0;
    double best = steps.front();
    for (const double step : steps)
        if (std::abs(step - scale) < std::abs(best - scale))
            best = step;
    return best;
}

std::string TextScaleStep::firstPaintScriptSource(double scale)
{
    const std::string text = fmt::sprintf("%g", snapped(scale));
    return fmt::format(R"JS((function () {{
  var scale = "{}";
  function apply() {{
    var root = document.documentElement;
    if (!root) return false;
    root.style.setProperty("--text-scale", scale);
    return true;
  }}
  if (apply()) return;
  var observer = new MutationObserver(function () {{
    if (apply()) observer.disconnect();
  }});
  observer.observe(document, {{ childList: true }});
}})();)JS",
                       text);
}

} // namespace nuvlo
