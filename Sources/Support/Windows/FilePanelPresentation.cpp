#include "Support/Windows/FilePanelPresentation.h"

#include "Platform/Application.h"
#include "Platform/FilePanels.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"

namespace nuvlo {

void FilePanelPresentation::applyNuvloThemedAppearance(platform::SavePanel& panel)
{
    panel.setAppearance(AestheticSystem::effectiveColorScheme() == ColorScheme::dark ? platform::Appearance::darkAqua
                                                                                     : platform::Appearance::aqua);
}

std::shared_ptr<platform::OpenPanel> FilePanelPresentation::makeAttachmentPicker()
{
    auto panel = platform::environment().filePanels->makeOpenPanel();
    applyNuvloThemedAppearance(*panel);
    panel->setAllowsMultipleSelection(true);
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(true);
    panel->setTitle("Attach Files or Folders");
    return panel;
}

void FilePanelPresentation::beginAboveFloatingWindows(platform::SavePanel& panel,
                                                      platform::SavePanel::Completion completion)
{
    panel.setLevel(platform::WindowLevel::modalPanel);
    platform::environment().application->activate(true);
    panel.begin(std::move(completion));
    // Beginning may put the panel back at its own level.
    panel.setLevel(platform::WindowLevel::modalPanel);
}

} // namespace nuvlo
