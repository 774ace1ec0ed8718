#include "App/Board/NuvloBoardPreviews.h"

#include "App/ArtifactPreviews/ArtifactPreviewBridgeMessages.h"
#include "App/Board/NuvloBoardWebView.h"
#include "Platform/WebView.h"

namespace nuvlo {

NuvloBoardPreviews::NuvloBoardPreviews(NuvloBoardWebView& board)
{
    std::weak_ptr<NuvloBoardWebView> weak = board.weak_from_this();
    auto emit = [weak](const std::string& event, boost::json::value payload) {
        auto self = weak.lock();
        if (self && payload.is_object())
            self->emitBridgeCallback(event, payload.get_object());
    };
    if (const auto& make = AgentTaskResultPageServices::installed().makeFilePreviews)
        filePreviewCoordinator_ = make(emit, [weak]() -> std::shared_ptr<platform::View> {
            auto self = weak.lock();
            return self ? std::static_pointer_cast<platform::View>(self->webView()) : std::make_shared<platform::View>();
        });
    messages_ = std::make_unique<ArtifactPreviewBridgeMessages>([this] { return filePreviewCoordinator_.get(); },
                                                                board.inlinePreviews(), emit, false);
}

NuvloBoardPreviews::~NuvloBoardPreviews() = default;

bool NuvloBoardPreviews::handle(std::string_view type, const boost::json::object& body)
{
    return messages_->handle(type, body);
}

void NuvloBoardPreviews::tearDown()
{
    if (filePreviewCoordinator_)
        filePreviewCoordinator_->tearDown();
}

} // namespace nuvlo
