#include "App/AgentTaskResult/AgentTaskResultStandardPageServices.h"

#include "App/ArtifactPreviews/NativeArtifactFilePreviewCoordinator.h"
#include "App/Conversation/ConversationPastedImageAttachmentWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/Connections/ConnectionTokenEntryCoordinator.h"
#include "Services/Security/TaskAutoApproveConfirmationBroker.h"

namespace nuvlo {

namespace {

using namespace std::chrono_literals;

constexpr runtime::Duration resultPageConfirmationTimeout = 300s;

class CoordinatedFilePreviews final : public AgentTaskResultPageServices::FilePreviews {
public:
    CoordinatedFilePreviews(AgentTaskResultPageServices::EmitPageEvent emit, AgentTaskResultPageServices::HostView host)
        : coordinator_(std::make_shared<NativeArtifactFilePreviewCoordinator>(
              [emit = std::move(emit)](const std::string& event, boost::json::object payload) {
                  emit(event, std::move(payload));
              },
              std::move(host)))
    {
    }

    void handleFilePreviewRequest(const std::string& requestId, const std::string& path) override
    {
        coordinator_->handleFilePreviewRequest(requestId, path);
    }
    void rejectFilePreviewRequest(const std::string& requestId, const std::optional<std::string>& path) override
    {
        coordinator_->rejectFilePreviewRequest(requestId, path);
    }
    std::optional<platform::Rect> inlineNativePreviewFrame(double left, double top, double width, double height,
                                                           double viewportWidth, double viewportHeight) override
    {
        return coordinator_->inlineNativePreviewFrame(left, top, width, height, viewportWidth, viewportHeight);
    }
    void presentInlinePDFPreview(const std::string& requestId, const platform::Rect& frame) override
    {
        coordinator_->presentInlinePDFPreview(requestId, frame);
    }
    void hideInlineNativePreview(const std::string& requestId) override { coordinator_->hideInlineNativePreview(requestId); }
    void clearActiveFilePreview(const std::string& requestId) override { coordinator_->clearActiveFilePreview(requestId); }
    void clearInlineNativePreview(const std::string& requestId) override { coordinator_->clearInlineNativePreview(requestId); }
    void tearDown() override { coordinator_->tearDown(); }

private:
    std::shared_ptr<NativeArtifactFilePreviewCoordinator> coordinator_;
};

class BrokeredConfirmations final : public AgentTaskResultPageServices::AutoApproveConfirmations {
public:
    explicit BrokeredConfirmations(AgentTaskResultPageServices::PresentConfirmation present)
        : broker_(std::make_shared<TaskAutoApproveConfirmationBroker>(std::move(present), resultPageConfirmationTimeout))
    {
    }

    boost::asio::awaitable<bool> confirm(std::string requestId, ExecutionApprovalRiskPrompt prompt) override
    {
        auto broker = broker_;
        co_return co_await broker->confirm(std::move(requestId), std::move(prompt));
    }
    bool resolve(const std::string& requestId, bool allow) override { return broker_->resolve(requestId, allow); }
    void denyAll() override { broker_->denyAll(); }

private:
    std::shared_ptr<TaskAutoApproveConfirmationBroker> broker_;
};

} // namespace

AgentTaskResultPageServices standardAgentTaskResultPageServices()
{
    AgentTaskResultPageServices services;
    services.makeFilePreviews = [](AgentTaskResultPageServices::EmitPageEvent emit, AgentTaskResultPageServices::HostView host) {
        return std::unique_ptr<AgentTaskResultPageServices::FilePreviews>(
            std::make_unique<CoordinatedFilePreviews>(std::move(emit), std::move(host)));
    };
    services.makeAutoApproveConfirmations = [](AgentTaskResultPageServices::PresentConfirmation present) {
        return std::unique_ptr<AgentTaskResultPageServices::AutoApproveConfirmations>(
            std::make_unique<BrokeredConfirmations>(std::move(present)));
    };
    services.writePastedImages = [](std::vector<std::string> dataURLs, std::string filenamePrefix) {
        return ConversationPastedImageAttachmentWriter::writeInBackground(
            std::move(dataURLs), std::move(filenamePrefix), runtime::Runtime::current().clock().wallNow(), std::nullopt);
    };
    services.submitToken = [](const std::string& requestId, const std::string& friendlyName,
                              const std::optional<std::string>& description, const std::string& token,
                              AgentTaskResultPageServices::TokenConnectNotify notify) {
        ConnectionTokenEntryCoordinator::shared().submit(requestId, friendlyName, description, token, std::move(notify));
    };
    services.cancelTokenRequest = [](const std::string& requestId) { ConnectionTokenEntryCoordinator::shared().cancel(requestId); };
    return services;
}

} // namespace nuvlo
