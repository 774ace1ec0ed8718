#include "Platform/Headless/HeadlessMenu.h"

#include <stdexcept>
#include <utility>

namespace nuvlo::platform::headless {

HeadlessMenu::HeadlessMenu(std::string title, std::shared_ptr<SentActions> sentActions)
    : title_(std::move(title))
    , sentActions_(std::move(sentActions))
{
}

const MenuItem* HeadlessMenu::findItem(const std::string& title) const
{
    for (const auto& item : items_) {
        if (!item.isSeparator && item.title.substr(0, item.title.find('\t')) == title)
            return &item;
        if (auto* submenu = dynamic_cast<const HeadlessMenu*>(item.submenu.get()))
            if (auto* found = submenu->findItem(title))
                return found;
    }
    return nullptr;
}

MenuItem* HeadlessMenu::itemWithTag(int tag)
{
    return firstItem([tag](const MenuItem& item) { return item.tag == tag; });
}

MenuItem* HeadlessMenu::firstItem(const std::function<bool(const MenuItem&)>& matches)
{
    for (auto& item : items_)
        if (matches(item))
            return &item;
    return nullptr;
}

void HeadlessMenu::invokeItem(const std::string& title) const
{
    const MenuItem* item = findItem(title);
    if (!item)
        throw std::out_of_range("no menu item titled " + title);
    if (item->action)
        item->action();
    else if (!item->actionName.empty())
        sentActions_->push_back(item->actionName);
}

std::shared_ptr<Menu> HeadlessMenuFactory::makeMenu(std::string title)
{
    return std::make_shared<HeadlessMenu>(std::move(title), sentActions_);
}

void HeadlessMenuFactory::popUpMenu(std::shared_ptr<Menu> menu, Point location, std::shared_ptr<View> view)
{
    poppedUp_ = PoppedUpMenu{std::move(menu), location, std::move(view)};
}

void HeadlessMenuFactory::choosePoppedUpItem(const std::string& title)
{
    if (!poppedUp_)
        throw std::out_of_range("no menu is popped up");
    const auto* menu = dynamic_cast<const HeadlessMenu*>(poppedUp_->menu.get());
    const auto* item = menu ? menu->findItem(title) : nullptr;
    if (!item || !item->isEnabled || item->isHidden)
        throw std::out_of_range("the popped-up menu has no enabled item titled " + title);
    // The menu closes before the action runs, as the user sees it.
    const auto kept = std::exchange(poppedUp_, std::nullopt);
    menu->invokeItem(title);
}

} // namespace nuvlo::platform::headless
