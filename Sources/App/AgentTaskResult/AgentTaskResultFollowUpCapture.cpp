#include "App/AgentTaskResult/AgentTaskResultFollowUpCapture.h"

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "App/AgentTaskResult/AgentTaskFollowUpCaptureLease.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AudioProcessing/TapAggregateDevice.h"
#include "Support/UUIDText.h"

namespace nuvlo {

namespace {

constexpr auto followUpRegisterDelay = std::chrono::milliseconds(100);

} // namespace

AgentTaskResultFollowUpCapture::ModelFactory& AgentTaskResultFollowUpCapture::modelFactory()
{
    static ModelFactory factory = [](const std::string& rootTaskId, const std::string& previousTaskId) {
        return AgentTaskCaptureViewModel::make(AgentTaskCaptureViewModel::applicationServices(), rootTaskId,
                                               previousTaskId);
    };
    return factory;
}

std::shared_ptr<AgentTaskResultFollowUpCapture> AgentTaskResultFollowUpCapture::make(std::string leaseOwnerID,
                                                                                     RegisterTiming timing)
{
    return std::shared_ptr<AgentTaskResultFollowUpCapture>(new AgentTaskResultFollowUpCapture(std::move(leaseOwnerID), timing));
}

AgentTaskResultFollowUpCapture::AgentTaskResultFollowUpCapture(std::string leaseOwnerID, RegisterTiming timing)
    : leaseOwnerID_(std::move(leaseOwnerID))
    , timing_(timing)
{
}

AgentTaskResultFollowUpCapture::~AgentTaskResultFollowUpCapture() { tasks_.close(); }

boost::json::object AgentTaskResultFollowUpCapture::captureState(const char* type, bool isCapturing,
                                                                 const std::string& words, float audioLevel,
                                                                 float silenceProgress, bool submitted)
{
    return {{"type", type},
            {"isCapturing", isCapturing},
            {"wordsDetected", words},
            {"audioLevel", double(audioLevel)},
            {"silenceProgress", double(silenceProgress)},
            {"submitted", submitted}};
}

void AgentTaskResultFollowUpCapture::sendState(boost::json::object state)
{
    if (auto view = webView_.lock())
        view->callPage("onCaptureStateChanged", {std::move(state)});
}

void AgentTaskResultFollowUpCapture::start(const std::string& rootTaskId, const std::optional<std::string>& previousTaskId)
{
    if (model_)
        return;
    const auto agentTaskId = newUUIDText();
    const auto previous = previousTaskId.value_or(rootTaskId);
    auto model = modelFactory()(rootTaskId, previous);
    std::weak_ptr<AgentTaskCaptureViewModel> weakModel = model;
    const bool acquired = AgentTaskFollowUpCaptureLease::shared().acquire(
        leaseOwnerID_,
        [weakModel] {
            if (auto held = weakModel.lock())
                held->finishCapture();
        },
        [weakModel] {
            if (auto held = weakModel.lock())
                held->cancelCapture();
        });
    if (!acquired) {
        if (auto view = webView_.lock())
            view->callPage("onFollowUpCaptureRefused", {boost::json::string(refusedMessage)});
        return;
    }
    model->preGeneratedAgentTaskId = agentTaskId;
    model_ = model;
    cancellables_.clear();
    std::weak_ptr<AgentTaskResultFollowUpCapture> weak = weak_from_this();
    model->onCaptureComplete = [weak, agentTaskId, rootTaskId, previous] {
        if (auto self = weak.lock())
            self->completed(agentTaskId, rootTaskId, previous);
    };
    model->onCaptureCanceled = [weak] {
        if (auto self = weak.lock()) {
            self->clear();
            self->sendState(captureState("followUp", false));
        }
    };
    cancellables_.push_back(model->subscribeToFollowUpCaptureSnapshots([weak](const AgentTaskFollowUpCaptureSnapshot& snapshot) {
        if (auto self = weak.lock(); self && self->model_)
            self->sendState(captureState("followUp", true, snapshot.words, snapshot.audioLevel,
                                         snapshot.silenceSecondsRemaining));
    }));
    if (auto view = webView_.lock()) {
        cancellables_.push_back(view->mirrorFollowUpCaptureReferences(*model));
        sendState(captureState("followUp", true));
    }
    model->startCapture();
}

void AgentTaskResultFollowUpCapture::finish()
{
    if (const auto model = model_)
        model->finishCapture();
}

void AgentTaskResultFollowUpCapture::completed(std::string agentTaskId, std::string rootTaskId, std::string previousTaskId)
{
    const auto paths = model_ ? model_->referencePaths.get() : std::vector<std::filesystem::path>{};
    sendState(captureState("followUp", false, {}, 0, 0, true));
    clear();
    if (timing_ == RegisterTiming::sameTurn) {
        if (auto view = webView_.lock())
            view->sendRegisterAndSelectAgent(agentTaskId, rootTaskId, previousTaskId, paths);
        return;
    }
    auto later = [](std::weak_ptr<AgentTaskResultFollowUpCapture> weak, std::string id, std::string root,
                    std::string previous, std::vector<std::filesystem::path> references) -> boost::asio::awaitable<void> {
        if (!co_await runtime::sleepFor(followUpRegisterDelay))
            co_return;
        auto self = weak.lock();
        auto view = self ? self->webView_.lock() : nullptr;
        if (view)
            view->sendRegisterAndSelectAgent(id, root, previous, references);
    };
    tasks_.spawn("follow-up register", later(weak_from_this(), std::move(agentTaskId), std::move(rootTaskId),
                                             std::move(previousTaskId), paths));
}

void AgentTaskResultFollowUpCapture::clear()
{
    model_.reset();
    cancellables_.clear();
    AgentTaskFollowUpCaptureLease::shared().release(leaseOwnerID_);
}

void AgentTaskResultFollowUpCapture::cancelFromPage()
{
    if (const auto model = model_)
        model->cancelCapture();
    clear();
    sendState(captureState("followUp", false));
}

void AgentTaskResultFollowUpCapture::showRefinement(bool isRecording) { sendState(captureState("refinement", isRecording)); }

void AgentTaskResultFollowUpCapture::tearDown()
{
    if (model_)
        cancelFromPage();
    webView_.reset();
    tasks_.close();
}

} // namespace nuvlo
