// The file-preview messages a page sends about its artifacts, for every page that shows them:
// native previews and their inline PDF overlay, the availability check, and opening a file, its
// folder, a preview window or a local web preview. Paths are resolved as bridge artifact paths;
// every file the page names and that exists has its folder granted to the page's inline previews.
// Main thread only.
#pragma once

#include <functional>
#include <string_view>

#include <boost/json/object.hpp>

#include "App/AgentTaskResult/AgentTaskResultPageServices.h"

namespace nuvlo {

class LocalPreviewFileSchemeHandler;

class ArtifactPreviewBridgeMessages {
public:
    static constexpr std::size_t requestIdLimit = 160;
    static constexpr std::size_t availabilityLimit = 32;

    // `previews` gives the page's native previews, none while it has none; the availability answer
    // goes through `emit`. A local web preview takes the page's root task and canonical path only
    // when `takesTaskPaths`.
    ArtifactPreviewBridgeMessages(std::function<AgentTaskResultPageServices::FilePreviews*()> previews,
                                  LocalPreviewFileSchemeHandler& inlinePreviews,
                                  AgentTaskResultPageServices::EmitPageEvent emit, bool takesTaskPaths);

    // The preview messages, handled even when their keys are missing; false for any other type.
    bool handle(std::string_view type, const boost::json::object& body);

private:
    bool handlePreview(std::string_view type, const boost::json::object& body);
    bool handleOpen(std::string_view type, const boost::json::object& body);
    void checkFilePreviewAvailability(const std::string& requestId, const boost::json::array& paths);

    std::function<AgentTaskResultPageServices::FilePreviews*()> previews_;
    LocalPreviewFileSchemeHandler& inlinePreviews_;
    AgentTaskResultPageServices::EmitPageEvent emit_;
    bool takesTaskPaths_;
};

} // namespace nuvlo
