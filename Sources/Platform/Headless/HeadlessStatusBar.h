// The status bar in memory: tests read which items show, what their buttons draw, and choose
// their menus' items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/StatusBar.h"

namespace nuvlo::platform::headless {

class HeadlessStatusItemButton final : public StatusItemButton {
public:
    void setImage(std::optional<StatusButtonImage> image) override { image_ = std::move(image); }
    const std::optional<StatusButtonImage>& image() const override { return image_; }
    void setTitle(std::string title) override { title_ = std::move(title); }
    const std::string& title() const override { return title_; }
    void setImagePosition(StatusButtonImagePosition position) override { imagePosition = position; }
    void setImageScaling(StatusButtonImageScaling scaling) override { imageScaling = scaling; }
    void setHighlightsAndTintsOnState(bool highlights) override { highlightsAndTints = highlights; }
    void setAppearance(std::optional<Appearance> value) override { appearance = value; }

    StatusButtonImagePosition imagePosition = StatusButtonImagePosition::noImage;
    StatusButtonImageScaling imageScaling = StatusButtonImageScaling::none;
    bool highlightsAndTints = true;
    std::optional<Appearance> appearance;

private:
    std::optional<StatusButtonImage> image_;
    std::string title_;
};

class HeadlessStatusItem final : public StatusItem {
public:
    HeadlessStatusItem(double length, bool hasButton);

    void setMenu(std::shared_ptr<Menu> menu) override { menu_ = std::move(menu); }
    std::shared_ptr<Menu> menu() const override { return menu_; }
    StatusItemButton* button() override { return button_.get(); }
    std::optional<Rect> buttonWindowFrame() const override { return buttonWindowFrame_; }

    double length() const { return length_; }
    HeadlessStatusItemButton* headlessButton() const { return button_.get(); }
    // Where the menu bar shows the button; none by default.
    void setButtonWindowFrame(std::optional<Rect> frame) { buttonWindowFrame_ = frame; }

private:
    double length_;
    std::unique_ptr<HeadlessStatusItemButton> button_;
    std::shared_ptr<Menu> menu_;
    std::optional<Rect> buttonWindowFrame_;
};

class HeadlessStatusBar final : public StatusBar {
public:
    std::shared_ptr<StatusItem> makeStatusItem(double length) override;
    void removeStatusItem(const std::shared_ptr<StatusItem>& item) override;

    // The items on the bar, in the order they were made.
    const std::vector<std::shared_ptr<StatusItem>>& items() const { return items_; }
    // Items made from now on come without a button, as the system may make them.
    void setMakesButtons(bool makesButtons) { makesButtons_ = makesButtons; }

private:
    std::vector<std::shared_ptr<StatusItem>> items_;
    bool makesButtons_ = true;
};

} // namespace nuvlo::platform::headless
