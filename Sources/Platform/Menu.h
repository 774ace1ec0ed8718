// Menus: the application's main menu and the status item's menu. Items are plain records; an item
// without a handler sends its action name to the responder chain (the focused window decides).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Color.h"
#include "Platform/Geometry.h"
#include "Platform/KeyModifiers.h"

namespace nuvlo::platform {

class Menu;
class View;

// A title drawn in runs of the menu font, each at its own point size and colour, over one
// paragraph whose tab stops are right-aligned at the given offsets.
struct MenuAttributedTitle {
    struct Run {
        std::string text;
        double fontSize = 0;
        // None: the menu's own text colour.
        std::optional<Color> color;
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> runs;
    std::vector<double> rightTabStops;
    bool operator==(const MenuAttributedTitle&) const = default;
};

struct MenuItem {
    std::string title{};
    std::string actionName{};
    std::function<void()> action{};
    std::string keyEquivalent{};
    KeyModifiers keyModifiers = KeyModifiers::command;
    int tag = 0;
    std::shared_ptr<Menu> submenu{};
    bool isSeparator = false;
    // A hidden item stays in the menu but does not show; a disabled one shows but cannot be chosen.
    bool isHidden = false;
    bool isEnabled = true;
    // Shown with a check mark.
    bool isOn = false;
    // Drawn in place of `title`, which then holds the same characters.
    std::optional<MenuAttributedTitle> attributedTitle{};

    static MenuItem separator()
    {
        MenuItem item;
        item.isSeparator = true;
        return item;
    }
};

class Menu {
public:
    virtual ~Menu() = default;

    virtual const std::string& title() const = 0;
    virtual void addItem(MenuItem item) = 0;
    virtual void removeAllItems() = 0;
    virtual const std::vector<MenuItem>& items() const = 0;
    // The first item of this menu with the tag; none when absent.
    virtual MenuItem* itemWithTag(int tag) = 0;
    // The first item of this menu that `matches`; none when absent.
    virtual MenuItem* firstItem(const std::function<bool(const MenuItem&)>& matches) = 0;
};

class MenuFactory {
public:
    virtual ~MenuFactory() = default;
    virtual std::shared_ptr<Menu> makeMenu(std::string title) = 0;
    // The point size of the standard menu font.
    virtual double menuFontSize() const = 0;
    // Pops `menu` up at `location`, in `view`'s coordinates when a view is given, else on the
    // screen. Returns at once; the user then chooses an enabled item (its action runs) or
    // dismisses the menu.
    virtual void popUpMenu(std::shared_ptr<Menu> menu, Point location, std::shared_ptr<View> view) = 0;
};

} // namespace nuvlo::platform
