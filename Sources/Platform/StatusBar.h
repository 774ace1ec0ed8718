// The system status bar: items on the right of the menu bar, each with a button and a menu.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Appearance.h"
#include "Platform/Geometry.h"
#include "Platform/Image.h"

namespace nuvlo::platform {

class Menu;

// The picture a status button draws: encoded bytes at a size in points. A template image is drawn
// in the menu bar's own colour, the others in theirs.
struct StatusButtonImage {
    Image image;
    Size size;
    bool isTemplate = false;
    bool operator==(const StatusButtonImage&) const = default;
};

enum class StatusButtonImagePosition { noImage, imageOnly, imageLeft };
enum class StatusButtonImageScaling { none, proportionallyDown, proportionallyUpOrDown };

class StatusItemButton {
public:
    virtual ~StatusItemButton() = default;

    virtual void setImage(std::optional<StatusButtonImage> image) = 0;
    virtual const std::optional<StatusButtonImage>& image() const = 0;
    virtual void setTitle(std::string title) = 0;
    virtual const std::string& title() const = 0;
    virtual void setImagePosition(StatusButtonImagePosition position) = 0;
    virtual void setImageScaling(StatusButtonImageScaling scaling) = 0;
    // Whether pressing or switching the button tints it; off keeps a coloured icon as it is.
    virtual void setHighlightsAndTintsOnState(bool highlights) = 0;
    // None: the menu bar's appearance.
    virtual void setAppearance(std::optional<Appearance> appearance) = 0;
};

class StatusItem {
public:
    virtual ~StatusItem() = default;

    // The menu that opens when the user clicks the item; none detaches it.
    virtual void setMenu(std::shared_ptr<Menu> menu) = 0;
    virtual std::shared_ptr<Menu> menu() const = 0;
    // None when the system gave the item no button.
    virtual StatusItemButton* button() = 0;
    // The screen frame of the window that holds the item's button; none while it is not on screen.
    virtual std::optional<Rect> buttonWindowFrame() const = 0;
};

class StatusBar {
public:
    // The length that fits the item's content.
    static constexpr double variableLength = -1;

    virtual ~StatusBar() = default;

    virtual std::shared_ptr<StatusItem> makeStatusItem(double length) = 0;
    // Takes the item off the bar; it shows no more.
    virtual void removeStatusItem(const std::shared_ptr<StatusItem>& item) = 0;
};

} // namespace nuvlo::platform
