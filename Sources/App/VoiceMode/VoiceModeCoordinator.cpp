#include "App/VoiceMode/VoiceModeCoordinator.h"

#include <boost/asio/post.hpp>

#include "App/Meeting/Recorder/RecordingNotifications.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/VoiceMode/VoiceAudioEngine.h"
#include "App/VoiceMode/VoiceOutputRouteMonitor.h"
#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/SystemSounds.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/VoiceModeErrorText.h"
#include "Services/Settings/VoiceModeSettingsAPI.h"

namespace nuvlo {

namespace {

using VoicePhaseKind = VoiceModePhase::Kind;

std::string voiceFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return VoiceModeErrorText::message(failure);
    } catch (...) {
        return "Voice Mode stopped on an unknown error.";
    }
}

bool isVoiceEngineError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VoiceAudioEngine::EngineError&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

std::shared_ptr<VoiceModeCoordinator>& VoiceModeCoordinator::sharedSlot()
{
    static std::shared_ptr<VoiceModeCoordinator> instance;
    return instance;
}

VoiceModeCoordinator& VoiceModeCoordinator::shared(APIClient* client)
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = make(client ? *client : APIClient::shared());
    return *slot;
}

std::shared_ptr<VoiceModeCoordinator> VoiceModeCoordinator::make(APIClient& client)
{
    std::shared_ptr<VoiceModeCoordinator> coordinator(new VoiceModeCoordinator(client));
    std::weak_ptr<VoiceModeCoordinator> weak = coordinator;
    coordinator->meetingObserver_ = platform::environment().notifications->addObserver(
        meeting::RecordingNotifications::recordingStateDidChange, [weak](const platform::Notification& note) {
            auto self = weak.lock();
            if (!self)
                return;
            const auto* recording = note.userInfo.if_contains("isRecording");
            if (!note.sender.expired())
                self->noteRecorder(note.sender, recording && recording->is_bool() && recording->get_bool());
            self->evaluateMeetingState();
        });
    return coordinator;
}

VoiceModeCoordinator::VoiceModeCoordinator(APIClient& client)
    : client_(client)
    , tasks_(std::make_shared<runtime::TaskScope>("VoiceModeCoordinator"))
    , routeMonitor_(std::make_shared<VoiceOutputRouteMonitor>())
{
}

VoiceModeCoordinator::~VoiceModeCoordinator()
{
    teardownTransport();
    tasks_->close();
}

void VoiceModeCoordinator::fail(std::string message)
{
    wantsRunning_ = false;
    isMuted.set(false);
    if (auto task = std::exchange(reconnectTask_, std::nullopt))
        tasks_->cancel(*task);
    phase.set(VoiceModePhase::of(VoicePhaseKind::failed, std::move(message)));
}

void VoiceModeCoordinator::failWith(std::exception_ptr error) { fail(voiceFailureText(error)); }

boost::asio::awaitable<void> VoiceModeCoordinator::start()
{
    if (!phase.get().isOffOrFailed())
        co_return;
    auto self = shared_from_this();
    isMuted.set(false);
    phase.set(VoiceModePhase::of(VoicePhaseKind::starting));
    pendingFailure_.reset();
    endedByVoice_ = false;
    wantsRunning_ = true;
    reconnectAttempt_ = 0;
    evaluateMeetingState();
    auto opening = openAfterStatus(VoiceModeSession::Kind::session);
    co_await std::move(opening);
}

boost::asio::awaitable<void> VoiceModeCoordinator::openAfterStatus(VoiceModeSession::Kind kind)
{
    auto self = shared_from_this();
    // From the first step on, so that an enrollment refuses mute already during its status read.
    activeKind_ = kind;
    std::optional<VoiceModeStatus> status;
    std::exception_ptr failure;
    try {
        auto reading = getVoiceModeStatus(client_);
        status = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    const bool stillWanted = kind == VoiceModeSession::Kind::session ? wantsRunning_ : phase.get().is(VoicePhaseKind::enrolling);
    if (!stillWanted)
        co_return;
    if (failure) {
        teardownTransport();
        failWith(failure);
        co_return;
    }
    if (status->pack.state != "installed") {
        fail(notInstalledText);
        co_return;
    }
    if (status->sessionActive) {
        fail(sessionActiveText);
        co_return;
    }
    if (kind == VoiceModeSession::Kind::session)
        startMeetingWatch();
    try {
        auto opening = openSession(kind);
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        teardownTransport();
        failWith(failure);
    }
}

boost::asio::awaitable<std::exception_ptr> VoiceModeCoordinator::startCatching(std::shared_ptr<VoiceAudioEngine> engine)
{
    try {
        auto starting = engine->start();
        co_await std::move(starting);
    } catch (...) {
        co_return std::current_exception();
    }
    co_return nullptr;
}

boost::asio::awaitable<void> VoiceModeCoordinator::openSession(VoiceModeSession::Kind kind)
{
    auto engine = std::make_shared<VoiceAudioEngine>();
    auto session = std::make_shared<VoiceModeSession>(kind, client_, tasks_);
    engine_ = engine;
    session_ = session;
    activeKind_ = kind;
    appliedMeetingSuspended_ = kind == VoiceModeSession::Kind::session && (meetingSuspended_ || isMuted.get());

    std::weak_ptr<VoiceModeCoordinator> weak = weak_from_this();
    std::weak_ptr<VoiceModeSession> weakSession = session;
    std::weak_ptr<VoiceAudioEngine> weakEngine = engine;
    engine->onPlaybackStarted = [weakSession](std::uint32_t id) {
        if (auto current = weakSession.lock())
            current->send({VoiceClientMessage::PlaybackStarted{id}});
    };
    engine->onPlaybackIdle = [weakSession](std::uint32_t id) {
        if (auto current = weakSession.lock())
            current->send({VoiceClientMessage::PlaybackIdle{id}});
    };
    engine->onConfigurationChange = [weak] {
        if (auto self = weak.lock())
            self->tasks_->spawn("voice engine restart", restartTask(weak));
    };
    session->onEvent = [weak, weakSession](const VoiceServerEvent& event) {
        auto self = weak.lock();
        if (self && self->session_ && self->session_ == weakSession.lock())
            self->handle(event);
    };
    session->onClose = [weak, weakSession](int code, const std::string&) {
        auto self = weak.lock();
        if (self && self->session_ && self->session_ == weakSession.lock())
            self->handleClose(code);
    };
    session->onAudio = [weakEngine](std::uint32_t id, const std::string& pcm) {
        if (auto current = weakEngine.lock())
            current->enqueuePlayback(id, pcm);
    };
    engine->frameSink().setHandler([box = session->socketBox()](std::string frame) { box->sendAudio(std::move(frame)); });
    auto main = runtime::Runtime::current().mainExecutor();
    engine->levelMeter().setHandler([weak, main](float level) {
        boost::asio::post(main, [weak, level] {
            if (auto self = weak.lock())
                self->inputLevelSubject.send(level);
        });
    });

    if (!appliedMeetingSuspended_) {
        auto starting = startCatching(engine);
        if (auto failure = co_await std::move(starting)) {
            teardownTransport();
            std::rethrow_exception(failure);
        }
    }
    if (session_ != session) {
        engine->stop();
        co_return;
    }
    outputRoute.set(VoiceOutputRouteMonitor::resolvedRoute());
    routeMonitor_->onChange = [weak, weakSession](VoiceOutputRoute route) {
        if (auto self = weak.lock())
            self->outputRoute.set(route);
        if (auto current = weakSession.lock(); current && current->hasSocket())
            current->send({VoiceClientMessage::OutputRoute{route}});
    };
    routeMonitor_->start();
    session->connect(outputRoute.get());
}

void VoiceModeCoordinator::teardownTransport()
{
    if (auto engine = std::exchange(engine_, nullptr)) {
        engine->frameSink().setHandler({});
        engine->stop();
    }
    if (auto session = std::exchange(session_, nullptr))
        session->close();
    routeMonitor_->stop();
}

void VoiceModeCoordinator::handle(const VoiceServerEvent& event)
{
    using E = VoiceServerEvent;
    const auto& value = event.event;
    if (std::holds_alternative<E::Ready>(value))
        handleReady();
    else if (const auto* end = std::get_if<E::SpeechEnd>(&value)) {
        if (engine_)
            engine_->speechEnded(end->id);
    } else if (const auto* earcon = std::get_if<E::Earcon>(&value))
        playEarcon(earcon->name);
    else if (const auto* progress = std::get_if<E::EnrollmentProgress>(&value))
        enrollmentProgress.set(progress->progress);
    else if (const auto* complete = std::get_if<E::EnrollmentComplete>(&value)) {
        enrollmentFinished_ = true;
        lastEnrollmentResult.set("Voiceprint saved from " + std::to_string(complete->segments) + " phrases.");
    } else if (const auto* error = std::get_if<E::Error>(&value))
        pendingFailure_ = error->message;
    else if (const auto* closed = std::get_if<E::Closed>(&value)) {
        if (closed->reason == "user_request")
            endedByVoice_ = true;
    } else if (std::holds_alternative<E::StopPlayback>(value)) {
        if (engine_)
            engine_->stopPlayback();
    }
}

void VoiceModeCoordinator::handleReady()
{
    reconnectAttempt_ = 0;
    session_->socketBox()->setAudioEnabled(true);
    if (activeKind_ == VoiceModeSession::Kind::enrollment) {
        phase.set(VoiceModePhase::of(VoicePhaseKind::enrolling));
        return;
    }
    if (appliedMeetingSuspended_) {
        session_->send({VoiceClientMessage::Suspend{isMuted.get() ? "muted" : "meeting"}});
        phase.set(VoiceModePhase::of(VoicePhaseKind::suspended, suspensionText()));
    } else {
        phase.set(VoiceModePhase::of(VoicePhaseKind::listening));
    }
    persistEnabled(true);
    // A mute or meeting change that came while connecting.
    spawnApplyMeetingState();
}

void VoiceModeCoordinator::handleClose(int code)
{
    const auto kind = activeKind_;
    teardownTransport();
    if (kind == VoiceModeSession::Kind::enrollment) {
        endEnrollment();
        return;
    }
    if (auto failure = std::exchange(pendingFailure_, std::nullopt)) {
        persistEnabled(false);
        fail(*failure);
    } else if (endedByVoice_) {
        endedByVoice_ = false;
        wantsRunning_ = false;
        persistEnabled(false);
        phase.set(VoiceModePhase::of(VoicePhaseKind::off));
    } else if (code == 4400) {
        fail("Voice Mode rejected the connection.");
    } else if (code == 4409) {
        fail(sessionActiveText);
    } else if (wantsRunning_) {
        scheduleReconnect();
    } else {
        phase.set(VoiceModePhase::of(VoicePhaseKind::off));
    }
}

void VoiceModeCoordinator::endEnrollment()
{
    phase.set(VoiceModePhase::of(VoicePhaseKind::off));
    if (!enrollmentFinished_)
        lastEnrollmentResult.set(pendingFailure_.value_or("Voiceprint setup ended before it finished."));
    pendingFailure_.reset();
    enrollmentProgress.set(std::nullopt);
}

void VoiceModeCoordinator::scheduleReconnect()
{
    ++reconnectAttempt_;
    if (reconnectAttempt_ > maxReconnectAttempts) {
        fail("Voice Mode lost its connection to Nuvlo and could not reconnect.");
        return;
    }
    phase.set(VoiceModePhase::of(VoicePhaseKind::reconnecting));
    const int exponent = reconnectAttempt_ - 1;
    const auto delay = std::chrono::seconds(exponent < 5 ? (1 << exponent) : 30);
    if (auto task = std::exchange(reconnectTask_, std::nullopt))
        tasks_->cancel(*task);
    reconnectTask_ = tasks_->spawn("voice reconnect", reconnect(weak_from_this(), delay));
}

boost::asio::awaitable<void> VoiceModeCoordinator::reconnect(std::weak_ptr<VoiceModeCoordinator> weak, runtime::Duration delay)
{
    if (!co_await runtime::sleepFor(delay))
        co_return;
    APIClient* client = nullptr;
    {
        auto self = weak.lock();
        if (!self || !self->wantsRunning_)
            co_return;
        client = &self->client_;
    }
    while (!APIClient::isBackendShuttingDown() && !client->isBackendAvailable()) {
        auto probing = client->updatePortAndCheckStatus();
        co_await std::move(probing);
        if (client->isBackendAvailable() || weak.expired())
            break;
        if (!co_await runtime::sleepFor(std::chrono::seconds(1)))
            co_return;
    }
    auto self = weak.lock();
    if (!self || APIClient::isBackendShuttingDown() || !self->wantsRunning_)
        co_return;
    self->reconnectTask_.reset();
    self->phase.set(VoiceModePhase::of(VoicePhaseKind::starting));
    std::exception_ptr failure;
    try {
        auto opening = self->openSession(VoiceModeSession::Kind::session);
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    self->teardownTransport();
    if (isVoiceEngineError(failure))
        self->failWith(failure);
    else
        self->scheduleReconnect();
}

boost::asio::awaitable<void> VoiceModeCoordinator::stop()
{
    auto self = shared_from_this();
    const auto kind = activeKind_;
    wantsRunning_ = false;
    isMuted.set(false);
    if (auto task = std::exchange(reconnectTask_, std::nullopt))
        tasks_->cancel(*task);
    if (auto session = session_) {
        if (session->hasSocket() && !session->closeReported()) {
            session->socketBox()->setAudioEnabled(false);
            session->send({VoiceClientMessage::Stop{}});
            for (int step = 0; step < 15 && !session->closeReported(); ++step)
                co_await runtime::sleepFor(std::chrono::milliseconds(100));
        }
        session->close();
    }
    teardownTransport();
    pendingFailure_.reset();
    phase.set(VoiceModePhase::of(VoicePhaseKind::off));
    if (kind == VoiceModeSession::Kind::session)
        persistEnabled(false);
}

void VoiceModeCoordinator::stopForTermination()
{
    wantsRunning_ = false;
    if (auto task = std::exchange(reconnectTask_, std::nullopt))
        tasks_->cancel(*task);
    teardownTransport();
}

boost::asio::awaitable<void> VoiceModeCoordinator::resumeIfEnabledAtLaunch()
{
    if (NuvloRuntimeProfile::suppressesAmbientBehavior() || !phase.get().is(VoicePhaseKind::off))
        co_return;
    // Never asks for the permission here.
    if (platform::environment().microphonePermission->status() != platform::audio::MicrophoneAuthorization::authorized)
        co_return;
    auto self = shared_from_this();
    std::optional<VoiceModeStatus> status;
    try {
        auto reading = getVoiceModeStatus(client_);
        status = co_await std::move(reading);
    } catch (const std::exception&) {
        co_return;
    }
    if (status->settings.enabled && status->pack.state == "installed" && !status->sessionActive) {
        auto starting = start();
        co_await std::move(starting);
    }
}

void VoiceModeCoordinator::persistEnabled(bool enabled) { tasks_->spawn("voice settings", persistTask(&client_, enabled)); }

boost::asio::awaitable<void> VoiceModeCoordinator::persistTask(APIClient* client, bool enabled)
{
    try {
        auto writing = updateVoiceModeSettings(*client, enabled);
        co_await std::move(writing);
    } catch (const std::exception&) {
        // The switch is a convenience for the next launch; a failed write changes nothing now.
    }
}

boost::asio::awaitable<void> VoiceModeCoordinator::restartTask(std::weak_ptr<VoiceModeCoordinator> weak)
{
    auto self = weak.lock();
    if (!self || !self->engine_ || !self->session_ || !self->engine_->isRunning() || self->isRestartingEngine_)
        co_return;
    self->isRestartingEngine_ = true;
    const auto playing = self->engine_->activeSpeechIDs();
    auto engine = self->engine_;
    engine->stop();
    auto starting = startCatching(engine);
    if (auto failure = co_await std::move(starting)) {
        self->teardownTransport();
        self->failWith(failure);
    } else if (self->session_ && self->session_->hasSocket()) {
        // The restart cut these speeches off without their idle reports.
        for (const auto id : playing)
            self->session_->send({VoiceClientMessage::PlaybackIdle{id}});
    }
    self->isRestartingEngine_ = false;
}

void VoiceModeCoordinator::playEarcon(const std::string& name)
{
    const char* sound = name == "listening" ? "Tink" : name == "done" ? "Pop" : "Basso";
    if (auto sounds = platform::environment().systemSounds)
        sounds->play(sound);
}

} // namespace nuvlo
