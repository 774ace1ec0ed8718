// Menus kept in memory. Tests invoke items by title, as the user choosing them; actions without
// a handler are recorded as sent to the responder chain.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Menu.h"

namespace nuvlo::platform::headless {

// The actions that reached the responder chain, in order, shared by all menus of a factory.
using SentActions = std::vector<std::string>;

class HeadlessMenu final : public Menu {
public:
    HeadlessMenu(std::string title, std::shared_ptr<SentActions> sentActions);

    const std::string& title() const override { return title_; }
    void addItem(MenuItem item) override { items_.push_back(std::move(item)); }
    void removeAllItems() override { items_.clear(); }
    const std::vector<MenuItem>& items() const override { return items_; }
    MenuItem* itemWithTag(int tag) override;
    MenuItem* firstItem(const std::function<bool(const MenuItem&)>& matches) override;

    // The first item with this title, searching submenus depth first; none when absent. A title
    // with a tab also answers to the part before the tab, as the user reads it.
    const MenuItem* findItem(const std::string& title) const;
    // Chooses the item as the user would. Throws std::out_of_range when there is no such item.
    void invokeItem(const std::string& title) const;

private:
    std::string title_;
    std::vector<MenuItem> items_;
    std::shared_ptr<SentActions> sentActions_;
};

// A menu popped up at a point, until the user chooses from it or dismisses it.
struct PoppedUpMenu {
    std::shared_ptr<Menu> menu;
    Point location;
    std::shared_ptr<View> view;
};

class HeadlessMenuFactory final : public MenuFactory {
public:
    std::shared_ptr<Menu> makeMenu(std::string title) override;
    double menuFontSize() const override { return 14; }
    const SentActions& sentActions() const { return *sentActions_; }

    // A menu already up is dismissed first.
    void popUpMenu(std::shared_ptr<Menu> menu, Point location, std::shared_ptr<View> view) override;
    const std::optional<PoppedUpMenu>& poppedUpMenu() const { return poppedUp_; }
    // The user chooses the enabled item titled `title` of the popped-up menu, which then closes.
    // Throws std::out_of_range when no menu is up or it has no such enabled item.
    void choosePoppedUpItem(const std::string& title);
    void dismissPoppedUpMenu() { poppedUp_.reset(); }

private:
    std::shared_ptr<SentActions> sentActions_ = std::make_shared<SentActions>();
    std::optional<PoppedUpMenu> poppedUp_;
};

} // namespace nuvlo::platform::headless
