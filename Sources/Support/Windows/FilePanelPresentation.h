// Open and save panels that match the theme and show above the program's floating panels.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/FilePanels.h"

namespace nuvlo {

struct FilePanelPresentation {
    // Dark when the pages' colour scheme is dark, light otherwise.
    static void applyNuvloThemedAppearance(platform::SavePanel& panel);
    // A themed open panel for attaching files and folders, several at once.
    static std::shared_ptr<platform::OpenPanel> makeAttachmentPicker();
    // At the modal-panel level, with the application brought to the front.
    static void beginAboveFloatingWindows(platform::SavePanel& panel, platform::SavePanel::Completion completion);
    // Begun as above; once the user confirms, `onChosen` gets the file-system paths of the chosen
    // file URLs in the panel's order. Cancelling calls nothing.
    static void beginChoosingPaths(const std::shared_ptr<platform::OpenPanel>& panel,
                                   std::function<void(std::vector<std::string>)> onChosen);
};

} // namespace nuvlo
