#include "Support/Windows/FilePanelPresentation.h"

#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"

namespace nuvlo {

void FilePanelPresentation::applyNuvloThemedAppearance(platform::SavePanel& panel)
{
    panel.setAppearance(AestheticSystem::effectiveColorScheme() == ColorScheme::dark ? platform::Appearance::darkAqua
                                                                                     : platform::Appearance::aqua);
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
