// The system's one shared colour panel and the colour wells that feed it. A well activated
// exclusively connects the panel to itself alone and shows the panel; a colour the user picks in
// the panel goes to every connected well, which then runs its action. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "Platform/Color.h"
#include "Platform/Geometry.h"
#include "Platform/View.h"

namespace nuvlo::platform {

class ColorWell : public View {
public:
    using View::View;
    using Action = std::function<void(ColorWell& sender)>;

    virtual void setColor(Color color) = 0;
    virtual Color color() const = 0;
    // The well's own opacity; 0 draws nothing of it.
    virtual void setAlphaValue(double alpha) = 0;
    virtual double alphaValue() const = 0;
    // Runs after the user changed the well's colour through the panel.
    virtual void setAction(Action action) = 0;

    // Connects the shared panel to this well (to it alone when `exclusive`) and shows the panel.
    virtual void activate(bool exclusive) = 0;
    // Lets the panel go; the panel itself stays open.
    virtual void deactivate() = 0;
    virtual bool isActive() const = 0;
};

class ColorPanel {
public:
    virtual ~ColorPanel() = default;

    virtual std::shared_ptr<ColorWell> makeColorWell(const Rect& frame) = 0;

    virtual Rect frame() const = 0;
    virtual void setFrameTopLeftPoint(Point topLeft) = 0;
    virtual bool isVisible() const = 0;
};

} // namespace nuvlo::platform
