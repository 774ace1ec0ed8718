#include "App/ArtifactPreviews/AgentTaskNativePDFPreview.h"

namespace nuvlo {

std::shared_ptr<platform::PDFView> AgentTaskNativePDFPreview::makeView(std::shared_ptr<platform::PDFDocument> document,
                                                                       double cornerRadius)
{
    auto view = std::make_shared<platform::PDFView>();
    view->autoScales = true;
    view->displayMode = platform::PDFDisplayMode::singlePageContinuous;
    view->displayDirection = platform::PDFDisplayDirection::vertical;
    view->setWantsLayer(true);
    view->layer().backgroundColor = std::nullopt;
    view->layer().cornerRadius = cornerRadius;
    view->layer().masksToBounds = cornerRadius > 0;
    view->setDocument(std::move(document));
    return view;
}

} // namespace nuvlo
