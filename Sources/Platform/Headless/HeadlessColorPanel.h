// The shared colour panel kept in memory. Tests play the user: they pick a colour, which reaches
// the connected wells as the panel would send it.
#pragma once

#include <memory>
#include <vector>

#include "Platform/ColorPanel.h"

namespace nuvlo::platform::headless {

class HeadlessColorPanel;

class HeadlessColorWell final : public ColorWell {
public:
    HeadlessColorWell(const Rect& frame, std::weak_ptr<HeadlessColorPanel> panel);

    void setColor(Color color) override { color_ = color; }
    Color color() const override { return color_; }
    void setAlphaValue(double alpha) override { alpha_ = alpha; }
    double alphaValue() const override { return alpha_; }
    void setAction(Action action) override { action_ = std::move(action); }
    void activate(bool exclusive) override;
    void deactivate() override;
    bool isActive() const override { return active_; }

    // The panel hands the picked colour over.
    void takeColor(const Color& color);

private:
    friend class HeadlessColorPanel;

    std::weak_ptr<HeadlessColorPanel> panel_;
    Color color_ = Color::sRGB(1, 1, 1);
    double alpha_ = 1;
    Action action_;
    bool active_ = false;
};

class HeadlessColorPanel final : public ColorPanel, public std::enable_shared_from_this<HeadlessColorPanel> {
public:
    std::shared_ptr<ColorWell> makeColorWell(const Rect& frame) override;
    Rect frame() const override { return frame_; }
    void setFrameTopLeftPoint(Point topLeft) override;
    bool isVisible() const override { return visible_; }

    // The user picks `color`: every connected well takes it and runs its action.
    void pickColor(const Color& color);
    // The user closes the panel; connected wells stay connected.
    void close() { visible_ = false; }
    void setFrameSize(Size size) { frame_.size = size; }
    // The wells connected now, in the order they were connected.
    std::vector<std::shared_ptr<HeadlessColorWell>> activeWells() const;

private:
    friend class HeadlessColorWell;
    void connect(const std::shared_ptr<HeadlessColorWell>& well, bool exclusive);
    void disconnect(const HeadlessColorWell& well);

    Rect frame_{{0, 0}, {230, 340}};
    bool visible_ = false;
    std::vector<std::weak_ptr<HeadlessColorWell>> connected_;
};

} // namespace nuvlo::platform::headless
