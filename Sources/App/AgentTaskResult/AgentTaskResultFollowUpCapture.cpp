#include "App/AgentTaskResult/AgentTaskResultFollowUpCapture.h"

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "App/AgentTaskResult/AgentTaskFollowUpCaptureLease.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "Services/AudioProcessing/TapAggregateDevice.h"
#include "Support/UUIDText.h"

namespace nuvlo {

AgentTaskResultFollowUpCapture::ModelFactory& AgentTaskResultFollowUpCapture::modelFactory()
{
    static ModelFactory factory = [](const std::string& rootTaskId, const std::string& previousTaskId) {
        return AgentTaskCaptureViewModel::make(AgentTaskCaptureViewModel::applicationServices(), rootTaskId,
                                               previousTaskId);
    };
    return factory;
}

std::shared_ptr<AgentTaskResultFollowUpCapture> AgentTaskResultFollowUpCapture::make(std::string leaseOwnerID)
{
    return std::shared_ptr<AgentTaskResultFollowUpCapture>(new AgentTaskResultFollowUpCapture(std::move(leaseOwnerID)));
}

AgentTaskResultFollowUpCapture::AgentTaskResultFollowUpCapture(std::string leaseOwnerID)
    : leaseOwnerID_(std::move(leaseOwnerID))
{
}

AgentTaskResultFollowUpCapture::~AgentTaskResultFollowUpCapture() = default;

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
    model->onCaptureComplete = [weak] {
        if (auto self = weak.lock())
            self->clear();
    };
    model->onRecordingSubmitted = [weak, weakModel, agentTaskId, rootTaskId, previous](bool sent) {
        auto self = weak.lock();
        const auto held = weakModel.lock();
        if (self && held)
            self->submitted(sent, {agentTaskId, rootTaskId, previous, held->referencePaths.get()});
    };
    model->onCaptureCanceled = [weak, weakModel] {
        if (auto self = weak.lock(); self && self->model_ && self->model_ == weakModel.lock()) {
            self->clear();
            self->sendState(captureState("followUp", false));
        }
    };
    model->onMicrophoneRefused = [weak, weakModel](const std::string& why) {
        if (auto self = weak.lock(); self && self->model_ && self->model_ == weakModel.lock())
            self->refused(why);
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

void AgentTaskResultFollowUpCapture::submitted(bool sent, const Registration& registration)
{
    // A newer capture of this host owns the page's capture state.
    if (!model_)
        sendState(captureState("followUp", false, {}, 0, 0, sent));
    // Only a request that went out becomes a task on the page; an empty one is posted as failed.
    if (!sent)
        return;
    if (auto view = webView_.lock())
        view->sendRegisterAndSelectAgent(registration.agentTaskId, registration.rootTaskId, registration.previousTaskId,
                                         registration.referencePaths);
}

void AgentTaskResultFollowUpCapture::refused(const std::string& why)
{
    const auto model = model_;
    clear();
    sendState(captureState("followUp", false));
    // Told as the typed path tells an undelivered request, to this page and the task's other surfaces.
    model->postProvisionalFailureNotification(std::string(AgentTaskCaptureViewModel::microphoneRefusedReason), why);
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
}

} // namespace nuvlo
