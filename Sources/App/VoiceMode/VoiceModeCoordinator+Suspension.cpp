// Mute, the pause while a meeting or another feature records, and voiceprint enrollment: one
// desired suspension (muted, in a meeting, or the microphone taken) that one procedure brings the
// engine and the backend to. The backend hears "meeting" for any recording of this program.
#include "App/VoiceMode/VoiceAudioEngine.h"
#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"

namespace nuvlo {

namespace {

using SuspensionPhase = VoiceModePhase::Kind;

bool isLiveConversationPhase(const VoiceModePhase& phase)
{
    return phase.is(SuspensionPhase::listening) || phase.is(SuspensionPhase::suspended);
}

} // namespace

void VoiceModeCoordinator::setMuted(bool muted)
{
    // A stopped session, still closing, takes no mute.
    if (muted == isMuted.get() || phase.get().isOffOrFailed() || activeKind_ != VoiceModeSession::Kind::session
        || !guard_.isOpen() || stopping_.isCurrent())
        return;
    isMuted.set(muted);
    spawnApplyMeetingState();
}

void VoiceModeCoordinator::noteRecorder(std::weak_ptr<const void> recorder, bool recording)
{
    for (auto& [known, isRecording] : recorders_)
        if (!known.owner_before(recorder) && !recorder.owner_before(known)) {
            isRecording = recording;
            return;
        }
    recorders_.emplace_back(std::move(recorder), recording);
}

void VoiceModeCoordinator::evaluateMeetingState()
{
    std::erase_if(recorders_, [](const auto& entry) { return entry.first.expired(); });
    const bool recording = std::any_of(recorders_.begin(), recorders_.end(), [](const auto& entry) { return entry.second; });
    const bool taken = AudioCaptureService::microphoneInUse();
    if (recording == meetingSuspended_ && taken == microphoneTaken_)
        return;
    meetingSuspended_ = recording;
    microphoneTaken_ = taken;
    spawnApplyMeetingState();
}

void VoiceModeCoordinator::startMeetingWatch()
{
    if (auto task = std::exchange(meetingTimer_, std::nullopt))
        tasks_->cancel(*task);
    meetingTimer_ = tasks_->spawn("voice meeting watch", watchMeetings(weak_from_this()));
}

boost::asio::awaitable<void> VoiceModeCoordinator::watchMeetings(std::weak_ptr<VoiceModeCoordinator> weak)
{
    // Catches a recorder that stopped or went away without a word.
    while (co_await runtime::sleepFor(std::chrono::seconds(5))) {
        auto self = weak.lock();
        if (!self || self->phase.get().isOffOrFailed())
            co_return;
        self->evaluateMeetingState();
    }
}

void VoiceModeCoordinator::spawnApplyMeetingState()
{
    tasks_->spawn("voice suspension", [](std::shared_ptr<VoiceModeCoordinator> self) -> boost::asio::awaitable<void> {
        auto applying = self->applyMeetingState();
        co_await std::move(applying);
    }(shared_from_this()));
}

boost::asio::awaitable<void> VoiceModeCoordinator::applyMeetingState()
{
    // The running pass re-reads the flags, so a change during its wait needs no second run; a pass
    // of an ended session holds up none of the next.
    if (applyingMeetingState_.isCurrent() || stopping_.isCurrent())
        co_return;
    const auto ticket = guard_.current();
    applyingMeetingState_ = ticket;
    while (true) {
        const bool desired = wantsSuspension();
        if (desired == appliedMeetingSuspended_) {
            if (desired && phase.get().is(SuspensionPhase::suspended) && phase.get().text != suspensionText())
                phase.set(VoiceModePhase::of(SuspensionPhase::suspended, suspensionText()));
            break;
        }
        if (activeKind_ == VoiceModeSession::Kind::enrollment && microphoneTaken_ && ticket.isCurrent() && engine_
            && phase.get().is(SuspensionPhase::enrolling)) {
            auto ending = endEnrollmentForRecording();
            co_await std::move(ending);
            break;
        }
        if (activeKind_ != VoiceModeSession::Kind::session || !ticket.isCurrent() || !session_ || !engine_
            || !isLiveConversationPhase(phase.get()))
            break;
        auto session = session_;
        auto engine = engine_;
        if (desired) {
            session->send({VoiceClientMessage::Suspend{isMuted.get() ? "muted" : "meeting"}});
            engine->stop();
            phase.set(VoiceModePhase::of(SuspensionPhase::suspended, suspensionText()));
            appliedMeetingSuspended_ = true;
            continue;
        }
        auto starting = startFor(weak_from_this(), ticket, engine);
        const auto started = co_await std::move(starting);
        // A stop, a failure or a newer session during the wait: that engine is stopped again and
        // nothing is resumed.
        if (!started)
            co_return;
        if (!phase.get().is(SuspensionPhase::suspended)) {
            engine->stop();
            break;
        }
        if (*started) {
            teardownTransport();
            failWith(*started);
            break;
        }
        session->send({VoiceClientMessage::Resume{}});
        phase.set(VoiceModePhase::of(SuspensionPhase::listening));
        appliedMeetingSuspended_ = false;
    }
    applyingMeetingState_ = {};
}

boost::asio::awaitable<void> VoiceModeCoordinator::endEnrollmentForRecording()
{
    // An enrollment cannot pause: it ends as a stop ends it, which releases the microphone at once.
    auto self = shared_from_this();
    auto stopping = stop();
    co_await std::move(stopping);
    if (!enrollmentFinished_ && !lastEnrollmentResult.get())
        lastEnrollmentResult.set(std::string(unfinishedEnrollmentText));
}

boost::asio::awaitable<void> VoiceModeCoordinator::startEnrollment()
{
    if (!phase.get().isOffOrFailed())
        co_return;
    auto self = shared_from_this();
    evaluateMeetingState();
    if (meetingSuspended_) {
        lastEnrollmentResult.set("Stop the meeting recording before setting up your voiceprint.");
        co_return;
    }
    if (microphoneTaken_) {
        lastEnrollmentResult.set(enrollmentRefusedText);
        co_return;
    }
    enrollmentFinished_ = false;
    enrollmentProgress.set(std::nullopt);
    lastEnrollmentResult.set(std::nullopt);
    pendingFailure_.reset();
    wantsRunning_ = false;
    const auto ticket = guard_.begin();
    phase.set(VoiceModePhase::of(SuspensionPhase::enrolling));
    // Goes on only while this enrollment is the current session: a stop() during the status read ends it.
    auto opening = openAfterStatus(VoiceModeSession::Kind::enrollment, ticket);
    co_await std::move(opening);
}

} // namespace nuvlo
