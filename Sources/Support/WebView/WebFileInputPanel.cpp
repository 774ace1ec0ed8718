#include "Support/WebView/WebFileInputPanel.h"

#include "Platform/Application.h"
#include "Platform/FilePanels.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Windows/FilePanelPresentation.h"

namespace nuvlo {

void WebFileInputPanel::present(const platform::OpenPanelParameters& parameters, const platform::WebView& webView,
                                platform::FileInputCompletion completion)
{
    auto& environment = platform::environment();
    auto panel = environment.filePanels->makeOpenPanel();
    panel->setAllowsMultipleSelection(parameters.allowsMultipleSelection);
    panel->setCanChooseDirectories(parameters.allowsDirectories);
    panel->setCanChooseFiles(true);
    FilePanelPresentation::applyNuvloThemedAppearance(*panel);
    // The panel stays alive until it answers.
    auto answer = [panel, completion = std::move(completion)](platform::ModalResponse response) {
        completion(response == platform::modalResponseOK ? std::optional(panel->urls()) : std::nullopt);
    };
    if (auto window = webView.window()) {
        panel->beginSheetModal(*window, std::move(answer));
        return;
    }
    FilePanelPresentation::beginAboveFloatingWindows(*panel, std::move(answer));
}

} // namespace nuvlo
