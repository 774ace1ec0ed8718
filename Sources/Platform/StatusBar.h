// The system status bar: items on the right of the menu bar, each with an icon and a menu.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"

namespace nuvlo::platform {

class Menu;

class StatusItem {
public:
    virtual ~StatusItem() = default;

    // The menu that opens when the user clicks the item; none detaches it.
    virtual void setMenu(std::shared_ptr<Menu> menu) = 0;
    virtual std::shared_ptr<Menu> menu() const = 0;
    // The icon, by the name of an image of the bundle's resources.
    virtual void setImageName(std::string name) = 0;
    virtual const std::string& imageName() const = 0;
    // The screen frame of the window that holds the item's button; none while it is not on screen.
    virtual std::optional<Rect> buttonWindowFrame() const = 0;
};

class StatusBar {
public:
    virtual ~StatusBar() = default;

    virtual std::shared_ptr<StatusItem> makeStatusItem() = 0;
    // Takes the item off the bar; it shows no more.
    virtual void removeStatusItem(const std::shared_ptr<StatusItem>& item) = 0;
};

} // namespace nuvlo::platform
