// Menus kept in memory. Tests invoke items by title, as the user choosing them; actions without
// a handler are recorded as sent to the responder chain.
#pragma once

#include <memory>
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

class HeadlessMenuFactory final : public MenuFactory {
public:
    std::shared_ptr<Menu> makeMenu(std::string title) override;
    double menuFontSize() const override { return 14; }
    const SentActions& sentActions() const { return *sentActions_; }

private:
    std::shared_ptr<SentActions> sentActions_ = std::make_shared<SentActions>();
};

} // namespace nuvlo::platform::headless
