#include "Support/Windows/FilePanelPresentation.h"

#include "Platform/Application.h"
#include "Platform/FilePanels.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/WebView/FileURL.h"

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

void FilePanelPresentation::beginChoosingPaths(const std::shared_ptr<platform::OpenPanel>& panel,
                                               std::function<void(std::vector<std::string>)> onChosen)
{
    std::weak_ptr<platform::OpenPanel> weakPanel = panel;
    beginAboveFloatingWindows(*panel, [weakPanel, onChosen = std::move(onChosen)](platform::ModalResponse response) {
        const auto shown = weakPanel.lock();
        if (!shown || response != platform::modalResponseOK)
            return;
        std::vector<std::string> paths;
        for (const auto& url : shown->urls())
            if (auto path = FileURL::path(url))
                paths.push_back(std::move(*path));
        onChosen(std::move(paths));
    });
}

} // namespace nuvlo
