#include "Settings/Models/ModelsSettingsAlertFactory.h"

#include "Platform/Alert.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/FileSizeText.h"

namespace nuvlo {

namespace {

std::string deleteModelInformativeText(std::optional<std::int64_t> modelSize)
{
    std::string text = "Model files will be removed from disk.";
    if (modelSize)
        text += " This will free up approximately " + fileSizeText(*modelSize) + ".";
    return text + " The HuggingFace cache at ~/.cache/huggingface/ will also be cleared, which frees additional disk "
                  "space but means re-downloading if you add this model again later.";
}

} // namespace

std::shared_ptr<platform::Alert> ModelsSettingsAlertFactory::makeDeleteModelConfirmationAlert(
    const std::string& modelName, std::optional<std::int64_t> modelSize)
{
    auto alert = platform::environment().alerts->makeAlert();
    alert->setMessageText("Delete \"" + modelName + "\"?");
    alert->setInformativeText(deleteModelInformativeText(modelSize));
    alert->setStyle(platform::AlertStyle::warning);
    alert->addButton("Delete");
    alert->addButton("Cancel");
    return alert;
}

} // namespace nuvlo
