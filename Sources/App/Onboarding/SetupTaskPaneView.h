// The pane beside the setup conversation that holds a task's result page: a white card with a
// blue border, a title bar that moves the window, and a close button. Laid out by frames, again
// whenever its size changes.
#pragma once

#include <functional>
#include <memory>

#include "Platform/View.h"

namespace nuvlo::platform {
class Button;
class Label;
} // namespace nuvlo::platform

namespace nuvlo {

class WindowDragAreaView;

class SetupTaskPaneView final : public platform::View {
public:
    static constexpr double titleBarHeight = 44;
    static constexpr const char* title = "Task from setup";
    static constexpr const char* closeTitle = "Close task pane";

    explicit SetupTaskPaneView(platform::Rect frame);

    const std::shared_ptr<platform::View>& bodyView() const { return bodyView_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<WindowDragAreaView>& dragArea() const { return dragArea_; }
    std::function<void()> onCloseRequested;

    void layout() override;

private:
    std::shared_ptr<platform::View> bodyView_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Button> closeButton_;
    std::shared_ptr<WindowDragAreaView> dragArea_;
};

} // namespace nuvlo
