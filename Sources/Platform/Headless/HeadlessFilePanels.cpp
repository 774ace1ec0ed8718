#include "Platform/Headless/HeadlessFilePanels.h"

namespace nuvlo::platform::headless {

std::shared_ptr<OpenPanel> HeadlessFilePanels::makeOpenPanel()
{
    return openPanels_.emplace_back(std::make_shared<HeadlessOpenPanel>());
}

std::shared_ptr<SavePanel> HeadlessFilePanels::makeSavePanel()
{
    return savePanels_.emplace_back(std::make_shared<HeadlessSavePanel>());
}

} // namespace nuvlo::platform::headless
