#include "App/Onboarding/SetupTaskPaneView.h"

#include "Platform/Button.h"
#include "Platform/Label.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo {

namespace {

constexpr double paneCornerRadius = 16;
constexpr double paneBorderWidth = 1.5;
constexpr double titleLeading = 16;
constexpr double titleGap = 8;
constexpr double titleHeight = 17;
constexpr double closeTrailing = 12;
// A small rounded button fitting its title.
constexpr platform::Size closeButtonSize{104, 24};
// The trailing part of the title bar is left to the controls.
constexpr double dragTrailingInteractiveWidth = 150;

} // namespace

SetupTaskPaneView::SetupTaskPaneView(platform::Rect frame)
    : View(frame)
    , bodyView_(std::make_shared<platform::View>())
    , titleLabel_(std::make_shared<platform::Label>(title))
    , closeButton_(std::make_shared<platform::Button>(closeTitle))
    , dragArea_(std::make_shared<WindowDragAreaView>(platform::Rect{}, 0, dragTrailingInteractiveWidth))
{
    setWantsLayer(true);
    layer().backgroundColor = platform::Color::sRGB(1, 1, 1);
    layer().cornerRadius = paneCornerRadius;
    layer().masksToBounds = true;
    layer().borderWidth = paneBorderWidth;
    layer().borderColor = platform::Color::system(platform::SystemColor::blue);
    titleLabel_->setFont(13, platform::FontWeight::semibold);
    titleLabel_->setTextColor(platform::Color::sRGB(0, 0, 0));
    titleLabel_->setLineBreak(platform::LineBreak::truncatingTail);
    closeButton_->setBezelStyle(platform::BezelStyle::rounded);
    closeButton_->setControlSize(platform::ControlSize::small);
    closeButton_->setAccessibilityLabel(closeTitle);
    closeButton_->setAction([this] {
        if (onCloseRequested)
            onCloseRequested();
    });
    addSubview(bodyView_);
    addSubview(dragArea_);
    addSubview(titleLabel_);
    addSubview(closeButton_);
    layout();
}

void SetupTaskPaneView::layout()
{
    const auto size = bounds().size;
    // The origin is the lower left: the title bar is the top 44 points.
    const double barCentre = size.height - titleBarHeight / 2;
    bodyView_->setFrame({{0, 0}, {size.width, std::max(0.0, size.height - titleBarHeight)}});
    dragArea_->setFrame({{0, size.height - titleBarHeight}, {size.width, titleBarHeight}});
    const platform::Point closeOrigin{size.width - closeTrailing - closeButtonSize.width, barCentre - closeButtonSize.height / 2};
    closeButton_->setFrame({closeOrigin, closeButtonSize});
    const double titleWidth = std::max(0.0, closeOrigin.x - titleGap - titleLeading);
    titleLabel_->setFrame({{titleLeading, barCentre - titleHeight / 2}, {titleWidth, titleHeight}});
}

} // namespace nuvlo
