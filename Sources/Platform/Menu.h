// Menus: the application's main menu and the status item's menu. Items are plain records; an item
// without a handler sends its action name to the responder chain (the focused window decides).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/KeyModifiers.h"

namespace nuvlo::platform {

class Menu;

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
};

class MenuFactory {
public:
    virtual ~MenuFactory() = default;
    virtual std::shared_ptr<Menu> makeMenu(std::string title) = 0;
};

} // namespace nuvlo::platform
