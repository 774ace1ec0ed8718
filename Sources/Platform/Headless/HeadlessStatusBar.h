// The status bar in memory: tests read which items show, their icons, and choose their menus' items.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/StatusBar.h"

namespace nuvlo::platform::headless {

class HeadlessStatusItem final : public StatusItem {
public:
    void setMenu(std::shared_ptr<Menu> menu) override { menu_ = std::move(menu); }
    std::shared_ptr<Menu> menu() const override { return menu_; }
    void setImageName(std::string name) override { imageName_ = std::move(name); }
    const std::string& imageName() const override { return imageName_; }
    std::optional<Rect> buttonWindowFrame() const override { return buttonWindowFrame_; }

    // Where the menu bar shows the button; none by default.
    void setButtonWindowFrame(std::optional<Rect> frame) { buttonWindowFrame_ = frame; }

private:
    std::shared_ptr<Menu> menu_;
    std::string imageName_;
    std::optional<Rect> buttonWindowFrame_;
};

class HeadlessStatusBar final : public StatusBar {
public:
    std::shared_ptr<StatusItem> makeStatusItem() override;
    void removeStatusItem(const std::shared_ptr<StatusItem>& item) override;

    // The items on the bar, in the order they were made.
    const std::vector<std::shared_ptr<StatusItem>>& items() const { return items_; }

private:
    std::vector<std::shared_ptr<StatusItem>> items_;
};

} // namespace nuvlo::platform::headless
