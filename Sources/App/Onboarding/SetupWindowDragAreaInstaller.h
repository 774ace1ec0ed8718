// The strip along the top of a borderless setup window's page that moves the window; its leading
// points stay with the window buttons beneath it.
#pragma once

#include <memory>

namespace nuvlo::platform {
class View;
}

namespace nuvlo {

struct SetupWindowDragAreaInstaller {
    static constexpr double height = 48;
    static constexpr double leadingInteractiveWidth = 84;

    static void install(const std::shared_ptr<platform::View>& view);
};

} // namespace nuvlo
