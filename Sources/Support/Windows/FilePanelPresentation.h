// Open and save panels that match the theme and show above the program's floating panels.
#pragma once

#include <memory>

#include "Platform/FilePanels.h"

namespace nuvlo {

struct FilePanelPresentation {
    // Dark when the pages' colour scheme is dark, light otherwise.
    static void applyNuvloThemedAppearance(platform::SavePanel& panel);
    // A themed open panel for attaching files and folders, several at once.
    static std::shared_ptr<platform::OpenPanel> makeAttachmentPicker();
    // At the modal-panel level, with the application brought to the front.
    static void beginAboveFloatingWindows(platform::SavePanel& panel, platform::SavePanel::Completion completion);
};

} // namespace nuvlo
