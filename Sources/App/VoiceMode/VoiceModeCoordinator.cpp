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
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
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
    coordinator->microphoneObserver_ = platform::environment().notifications->addObserver(
        AudioCaptureService::microphoneOwnersDidChange, [weak](const platform::Notification&) {
            if (auto self = weak.lock())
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

std::shared_ptr<VoiceModeCoordinator> VoiceModeCoordinator::resumed(const std::weak_ptr<VoiceModeCoordinator>& weak,
                                                                  const runtime::SessionTicket& ticket)
{
    auto self = weak.lock();
    if (!self || !self->guard_.isCurrent(ticket))
        return nullptr;
    return self;
}

boost::asio::awaitable<std::optional<std::exception_ptr>> VoiceModeCoordinator::startFor(std::weak_ptr<VoiceModeCoordinator> weak,
                                                                                        runtime::SessionTicket ticket,
                                                                                        std::shared_ptr<VoiceAudioEngine> engine)
{
    std::exception_ptr failure;
    try {
        auto starting = engine->start();
        co_await std::move(starting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!resumed(weak, ticket)) {
        engine->stop();
        co_return std::nullopt;
    }
    co_return failure;
}

void VoiceModeCoordinator::fail(std::string message)
{
    guard_.end();
    wantsRunning_ = false;
    isMuted.set(false);
    if (auto task = std::exchange(reconnectTask_, std::nullopt))
        tasks_->cancel(*task);
    phase.set(VoiceModePhase::of(VoicePhaseKind::failed, std::move(message)));
}

void VoiceModeCoordinator::failWith(std::exception_ptr error) { fail(voiceFailureText(error)); }

boost::asio::awaitable<void> VoiceModeCoordinator::start()
{
    auto self = shared_from_this();
    // A start during a stop's wait for the backend's close: the backend has been told, so a
    // second stop ends the old session at once, and the start is the person's last word.
    if (stopping_.isCurrent()) {
        auto stopping = stop();
        co_await std::move(stopping);
    }
    if (!phase.get().isOffOrFailed())
        co_return;
    const auto ticket = guard_.begin();
    isMuted.set(false);
    phase.set(VoiceModePhase::of(VoicePhaseKind::starting));
    pendingFailure_.reset();
    endedByVoice_ = false;
    wantsRunning_ = true;
    reconnectAttempt_ = 0;
    evaluateMeetingState();
    auto opening = openAfterStatus(VoiceModeSession::Kind::session, ticket);
    co_await std::move(opening);
}

boost::asio::awaitable<void> VoiceModeCoordinator::openAfterStatus(VoiceModeSession::Kind kind, runtime::SessionTicket ticket)
{
    auto self = shared_from_this();
    const std::weak_ptr<VoiceModeCoordinator> weak = self;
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
    // A stop or a newer session during the read: this one opens nothing.
    if (!resumed(weak, ticket))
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
        auto opening = openSession(kind, ticket);
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && resumed(weak, ticket)) {
        teardownTransport();
        failWith(failure);
    }
}

boost::asio::awaitable<void> VoiceModeCoordinator::openSession(VoiceModeSession::Kind kind, runtime::SessionTicket ticket)
{
    // At most one voice socket: whatever this session replaces goes first.
    teardownTransport();
    auto engine = std::make_shared<VoiceAudioEngine>();
    auto session = std::make_shared<VoiceModeSession>(kind, client_, tasks_);
    engine_ = engine;
    session_ = session;
    activeKind_ = kind;
    appliedMeetingSuspended_ = kind == VoiceModeSession::Kind::session && wantsSuspension();

    std::weak_ptr<VoiceModeCoordinator> weak = weak_from_this();
    std::weak_ptr<VoiceModeSession> weakSession = session;
    std::weak_ptr<VoiceAudioEngine> weakEngine = engine;
    // Every callback of this session comes in through its ticket.
    engine->onPlaybackStarted = [weak, ticket, weakSession](std::uint32_t id) {
        auto current = weakSession.lock();
        if (current && resumed(weak, ticket))
            current->send({VoiceClientMessage::PlaybackStarted{id}});
    };
    engine->onPlaybackIdle = [weak, ticket, weakSession](std::uint32_t id) {
        auto current = weakSession.lock();
        if (current && resumed(weak, ticket))
            current->send({VoiceClientMessage::PlaybackIdle{id}});
    };
    engine->onConfigurationChange = [weak, ticket] {
        if (auto self = resumed(weak, ticket))
            self->tasks_->spawn("voice engine restart", restartTask(weak, ticket));
    };
    session->onEvent = [weak, ticket](const VoiceServerEvent& event) {
        if (auto self = resumed(weak, ticket))
            self->handle(event);
    };
    session->onClose = [weak, ticket](int code, const std::string&) {
        if (auto self = resumed(weak, ticket))
            self->handleClose(code);
    };
    session->onAudio = [weak, ticket, weakEngine](std::uint32_t id, const std::string& pcm) {
        auto current = weakEngine.lock();
        if (current && resumed(weak, ticket))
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
        auto starting = startFor(weak, ticket, engine);
        const auto started = co_await std::move(starting);
        // Replaced or stopped meanwhile: the engine is stopped again and nothing opens.
        if (!started)
            co_return;
        if (*started)
            std::rethrow_exception(*started);
    }
    // A recording that took the microphone while this enrollment opened ends it now.
    if (kind == VoiceModeSession::Kind::enrollment && microphoneTaken_)
        spawnApplyMeetingState();
    outputRoute.set(VoiceOutputRouteMonitor::resolvedRoute());
    // The route is the coordinator's; only the message belongs to the session.
    routeMonitor_->onChange = [weak, ticket, weakSession](VoiceOutputRoute route) {
        if (auto self = weak.lock())
            self->outputRoute.set(route);
        if (auto current = weakSession.lock(); current && resumed(weak, ticket))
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
        guard_.end();
        endEnrollment();
        return;
    }
    if (auto failure = std::exchange(pendingFailure_, std::nullopt)) {
        persistEnabled(false);
        fail(*failure);
    } else if (endedByVoice_) {
        guard_.end();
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
        guard_.end();
        phase.set(VoiceModePhase::of(VoicePhaseKind::off));
    }
}

void VoiceModeCoordinator::endEnrollment()
{
    phase.set(VoiceModePhase::of(VoicePhaseKind::off));
    if (!enrollmentFinished_)
        lastEnrollmentResult.set(pendingFailure_.value_or(unfinishedEnrollmentText));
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
    // The next attempt is a session of its own: nothing of the lost one reaches it.
    const auto ticket = guard_.begin();
    reconnectTask_ = tasks_->spawn("voice reconnect", reconnect(weak_from_this(), ticket, delay));
}

boost::asio::awaitable<void> VoiceModeCoordinator::reconnect(std::weak_ptr<VoiceModeCoordinator> weak, runtime::SessionTicket ticket,
                                                             runtime::Duration delay)
{
    if (!co_await runtime::sleepFor(delay))
        co_return;
    APIClient* client = nullptr;
    {
        auto self = resumed(weak, ticket);
        if (!self || !self->wantsRunning_)
            co_return;
        client = &self->client_;
    }
    while (!APIClient::isBackendShuttingDown() && !client->isBackendAvailable()) {
        auto probing = client->updatePortAndCheckStatus();
        co_await std::move(probing);
        if (client->isBackendAvailable() || !resumed(weak, ticket))
            break;
        if (!co_await runtime::sleepFor(std::chrono::seconds(1)))
            co_return;
    }
    auto self = resumed(weak, ticket);
    if (!self || APIClient::isBackendShuttingDown() || !self->wantsRunning_)
        co_return;
    self->reconnectTask_.reset();
    self->phase.set(VoiceModePhase::of(VoicePhaseKind::starting));
    std::exception_ptr failure;
    try {
        auto opening = self->openSession(VoiceModeSession::Kind::session, ticket);
        co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !resumed(weak, ticket))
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
    const std::weak_ptr<VoiceModeCoordinator> weak = self;
    const auto kind = activeKind_;
    // A stop during another's wait: the backend has been told, so the session closes at once.
    const bool told = stopping_.isCurrent();
    // The stop takes over from the session it stops: nothing of that session acts any more (a
    // ready, speech, a restart, a resume), whatever arrives during the wait below.
    const auto ticket = guard_.begin();
    stopping_ = ticket;
    // The microphone goes as the stop begins: nothing of the session is streamed or played any
    // more, and a recording that starts during the wait below finds it free.
    if (engine_)
        engine_->stop();
    wantsRunning_ = false;
    isMuted.set(false);
    if (auto task = std::exchange(reconnectTask_, std::nullopt))
        tasks_->cancel(*task);
    auto session = session_;
    // A session whose hello has not gone out has nothing to tell: it closes at once, and its
    // opening ends without a word.
    if (session && !told && session->isOpen() && !session->closeReported()) {
        session->socketBox()->setAudioEnabled(false);
        // The backend's close ends the stop at once, so a start right after it is taken.
        session->onClose = [weak, ticket, kind](int, const std::string&) {
            if (auto current = resumed(weak, ticket))
                current->finishStop(kind, true);
        };
        session->send({VoiceClientMessage::Stop{}});
        for (int step = 0; step < 15 && !session->closeReported(); ++step)
            co_await runtime::sleepFor(std::chrono::milliseconds(100));
        // The close, a later stop or the quit has finished it meanwhile, and what came after
        // (a new session) is not this stop's to end.
        if (!resumed(weak, ticket))
            co_return;
    }
    finishStop(kind, false);
}

void VoiceModeCoordinator::finishStop(VoiceModeSession::Kind kind, bool closedByBackend)
{
    guard_.end();
    teardownTransport();
    // A close ends an enrollment with its result, as any close does.
    if (kind == VoiceModeSession::Kind::enrollment && closedByBackend)
        endEnrollment();
    pendingFailure_.reset();
    phase.set(VoiceModePhase::of(VoicePhaseKind::off));
    if (kind == VoiceModeSession::Kind::session)
        persistEnabled(false);
}

void VoiceModeCoordinator::stopForTermination()
{
    guard_.end();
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
    const std::weak_ptr<VoiceModeCoordinator> weak = self;
    // The read is a session of its own: a start or a stop of the person's meanwhile outruns it.
    const auto ticket = guard_.begin();
    std::optional<VoiceModeStatus> status;
    try {
        auto reading = getVoiceModeStatus(client_);
        status = co_await std::move(reading);
    } catch (const std::exception&) {
    }
    if (!resumed(weak, ticket))
        co_return;
    guard_.end();
    if (status && status->settings.enabled && status->pack.state == "installed" && !status->sessionActive) {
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

boost::asio::awaitable<void> VoiceModeCoordinator::restartTask(std::weak_ptr<VoiceModeCoordinator> weak, runtime::SessionTicket ticket)
{
    std::vector<std::uint32_t> playing;
    std::shared_ptr<VoiceAudioEngine> engine;
    {
        auto self = resumed(weak, ticket);
        if (!self || !self->engine_ || !self->session_ || !self->engine_->isRunning() || self->restartingEngine_.isCurrent())
            co_return;
        self->restartingEngine_ = ticket;
        playing = self->engine_->activeSpeechIDs();
        engine = self->engine_;
    }
    engine->stop();
    auto starting = startFor(weak, ticket, engine);
    const auto started = co_await std::move(starting);
    if (!started)
        co_return;
    // Still the current session, as startFor has just found.
    auto self = weak.lock();
    self->restartingEngine_ = {};
    if (*started) {
        self->teardownTransport();
        self->failWith(*started);
    } else if (self->appliedMeetingSuspended_) {
        // Muted or in a meeting since: the suspension keeps the microphone released.
        engine->stop();
    } else if (self->session_) {
        // The restart cut these speeches off without their idle reports.
        for (const auto id : playing)
            self->session_->send({VoiceClientMessage::PlaybackIdle{id}});
    }
}

void VoiceModeCoordinator::playEarcon(const std::string& name)
{
    const char* sound = name == "listening" ? "Tink" : name == "done" ? "Pop" : "Basso";
    if (auto sounds = platform::environment().systemSounds)
        sounds->play(sound);
}

} // namespace nuvlo
