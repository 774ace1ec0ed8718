#include "App/ArtifactPreviews/AgentTaskPreviewFileObserver.h"

#include "Platform/PlatformEnvironment.h"

namespace nuvlo {

std::unique_ptr<AgentTaskPreviewFileObserver> AgentTaskPreviewFileObserver::make(const std::filesystem::path& file,
                                                                                  std::function<void()> onChange)
{
    auto watch = platform::environment().folderWatching->watch(file.parent_path(), std::move(onChange));
    if (!watch)
        return nullptr;
    return std::make_unique<AgentTaskPreviewFileObserver>(std::move(watch));
}

AgentTaskPreviewFileObserver::AgentTaskPreviewFileObserver(std::unique_ptr<platform::FolderWatch> watch)
    : watch_(std::move(watch))
{
}

} // namespace nuvlo
