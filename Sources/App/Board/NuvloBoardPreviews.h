// The board's side of artifact previews: the page's preview and file-action messages, answered
// through the board's own native previews over its web view. Belongs to one board web view; main
// thread only.
#pragma once

#include <memory>
#include <string_view>

#include <boost/json/object.hpp>

#include "App/AgentTaskResult/AgentTaskResultPageServices.h"

namespace nuvlo {

class ArtifactPreviewBridgeMessages;
class NuvloBoardWebView;

class NuvloBoardPreviews {
public:
    explicit NuvloBoardPreviews(NuvloBoardWebView& board);
    ~NuvloBoardPreviews();

    // The preview messages; false for any other type.
    bool handle(std::string_view type, const boost::json::object& body);
    // Stops watching files and takes the overlay down.
    void tearDown();

private:
    std::unique_ptr<AgentTaskResultPageServices::FilePreviews> filePreviewCoordinator_;
    std::unique_ptr<ArtifactPreviewBridgeMessages> messages_;
};

} // namespace nuvlo
